#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "game/progression/StoreKeys.h"
#include "platform/Language.h"

namespace ch {

enum class ItemCategory { Ball, Trail, Platform };

/// A text of the market in its two languages.
struct MarketText {
    std::string_view english;
    std::string_view turkish;

    /// The Turkish text on a Turkish system, the English one on every other.
    std::string_view shown(SystemLanguage language) const {
        return language == SystemLanguage::Turkish ? turkish : english;
    }
    /// The text for exactly English or Turkish; none for any other language (the item panel's
    /// buttons are then left as they are).
    std::optional<std::string_view> forLanguage(SystemLanguage language) const {
        switch (language) {
            case SystemLanguage::English:
                return english;
            case SystemLanguage::Turkish:
                return turkish;
            default:
                return std::nullopt;
        }
    }
};

/// One of the fifteen cosmetic items. The slot is what the category's key holds while the item
/// is equipped, and owning an item is having it equipped.
struct CatalogueItem {
    ItemCategory category;
    int slot;  ///< 1 to 5
    MarketText name;
    MarketText description;
    int price;  ///< crystals
    MarketText priceText;
    bool adPayable;  ///< a watched rewarded video may pay for it

    /// The item panel shows this item: `subject` is its English or its Turkish name, exactly.
    bool isNamed(std::string_view subject) const {
        return subject == name.english || subject == name.turkish;
    }
};

/// The market's catalogue, the one table that the item panel, the purchase and the reward read.
class MarketCatalogue {
  public:
    /// All fifteen, slot by slot: slot 1 ball, trail, platform, then slot 2 and so on, which is
    /// also cheapest first.
    static std::span<const CatalogueItem> items();
    /// The item of `category` in `slot` (1 to 5).
    static const CatalogueItem& item(ItemCategory category, int slot);
    /// The key that holds the category's equipped slot.
    static IntKey key(ItemCategory category);

    // Captions of the item panel's two buttons.
    static constexpr MarketText kBuy{"BUY", "SATIN AL"};
    static constexpr MarketText kWatchAd{"WATCH AD", "REKLAM İZLE"};
    static constexpr MarketText kCantBuyWithAd{"CAN'T BUY WITH AD", "REKLAM İLE ALINAMAZ"};
    static constexpr MarketText kAlreadyHave{"YOU ALREADY HAVE", "ZATEN SAHİPSİN"};
};

}  // namespace ch
