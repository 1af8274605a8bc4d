/*
 * Puts the buy and watch buttons and their captions into one of two states, owned or on offer,
 * through one helper that skips a button or caption that is null.
 */
#include "game/market/ItemPanel.h"

#include <string>

namespace ch {

namespace {
void set(Button* button, Label* caption, bool on, std::string_view text) {
    if (button != nullptr) {
        button->setInteractable(on);
    }
    if (caption != nullptr) {
        caption->text = std::string(text);
    }
}
}  // namespace

void ItemPanel::showOwned(SystemLanguage language) const {
    const auto text = MarketCatalogue::kAlreadyHave.forLanguage(language);
    // Leaving before the first set keeps the two buttons in step: either both change or neither
    // does.
    if (!text) {
        return;
    }
    set(buyButton, buyButtonTxt, false, *text);
    set(watchButton, watchButtonTxt, false, *text);
}

void ItemPanel::showOffer(const CatalogueItem& item, SystemLanguage language) const {
    const auto buy = MarketCatalogue::kBuy.forLanguage(language);
    if (!buy) {
        return;
    }
    set(buyButton, buyButtonTxt, true, *buy);
    // Past the check above the language is English or Turkish, so the English fallback of shown()
    // cannot mix languages here.
    const MarketText& watch =
        item.adPayable ? MarketCatalogue::kWatchAd : MarketCatalogue::kCantBuyWithAd;
    set(watchButton, watchButtonTxt, item.adPayable, watch.shown(language));
}

}  // namespace ch
