#pragma once

#include "game/market/MarketCatalogue.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/Language.h"

namespace ch {

/// The two action buttons of the market's item panel and their captions, as the market, the
/// purchase and the reward set them. Missing parts are skipped.
struct ItemPanel {
    Button* buyButton = nullptr;
    Label* buyButtonTxt = nullptr;
    Button* watchButton = nullptr;
    Label* watchButtonTxt = nullptr;

    /// The shown item is owned: both buttons off, both captions "YOU ALREADY HAVE" (or the
    /// Turkish text). In any language but English and Turkish nothing changes.
    void showOwned(SystemLanguage language) const;
    /// The shown item is not owned: buy on; watch on for an item a video may pay for, off with
    /// "CAN'T BUY WITH AD" for the others. In any other language nothing changes.
    void showOffer(const CatalogueItem& item, SystemLanguage language) const;
};

}  // namespace ch
