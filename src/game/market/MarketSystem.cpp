/*
 * Turns button presses into a view state, preview visibility and store writes, while the movement
 * of the menus runs separately after each frame. Opening a list or selecting an item sets `which`,
 * and onAfterFrame reads it to pull the camera rotor and the menus toward that state's places.
 * select puts the item's name into `subject`, and buySystem and dimUnaffordable later find the
 * item in the catalogue by that text. The equipped slot of each category and the chosen country
 * are kept in the store and read again when needed.
 */
#include "game/market/MarketSystem.h"

#include <algorithm>
#include <string>

#include "game/market/ItemPanel.h"
#include "game/menus/Shake.h"
#include "platform/Game.h"
#include "platform/Store.h"
#include "platform/Time.h"

namespace ch {

namespace {
// Objects may be left unset, so this helper and the ones below skip null instead of requiring a
// fully wired scene.
void show(SceneObject* object, bool on) {
    if (object != nullptr) {
        object->setActive(on);
    }
}

// Shows the n-th (1-based) of `group` and hides the others.
template <std::size_t N>
void showOnly(const std::array<SceneObject*, N>& group, int n) {
    // With n = 3 the object at index 2 is switched on and the rest off; an n outside 1 to N would
    // hide the whole group.
    for (std::size_t i = 0; i < N; ++i) {
        show(group[i], static_cast<int>(i) + 1 == n);
    }
}

void play(SoundSource* sound) {
    if (sound != nullptr) {
        sound->play();
    }
}

void setText(Label* label, std::string_view text) {
    if (label != nullptr) {
        label->text = std::string(text);
    }
}
}  // namespace

// The index in the array is the slot minus one. Platform leaves the switch for the last return, so
// every path returns an array.
std::array<SceneObject*, 5> MarketSystem::previews(ItemCategory category) const {
    switch (category) {
        case ItemCategory::Ball:
            return {ball1, ball2, ball3, ball4, ball5};
        case ItemCategory::Trail:
            return {trail1, trail2, trail3, trail4, trail5};
        case ItemCategory::Platform:
            break;
    }
    return {platform1, platform2, platform3, platform4, platform5};
}

std::array<SceneObject*, 6> MarketSystem::countries() const {
    // The order is the stored country number minus one, matching chooseCountry's callers: 1 is
    // trailTr and 6 is trailItaly. Reordering it would show a different flag for a choice already
    // stored.
    return {trailTr, trailUS, trailRussia, trailChina, trailIndia, trailItaly};
}

void MarketSystem::onCreate() {
    getAnys();
}

void MarketSystem::getAnys() {
    // Slots count from 1 and the array from 0, so a stored 3 shows ball3. With no stored slot no
    // preview is switched on, and the other previews are not hidden here.
    if (const std::optional<std::int32_t> slot = storedSlot(game().store(), kCurrentBall)) {
        show(previews(ItemCategory::Ball)[static_cast<std::size_t>(*slot - 1)], true);
    }
}

void MarketSystem::onAfterFrame() {
    struct Row {
        SceneObject* camRotor;
        SceneObject* ballMenu;
        SceneObject* particleMenu;
        SceneObject* platformMenu;
        SceneObject* buyMenu;
        SceneObject* colorMenu;
    };
    // The row number is the value of `which`, so the order of rows matters. For example, 2 gives
    // marketPos, upPos, downPos, upPos, buyMenuHide, colorMenuHide: the rotor moves out, the
    // particle list opens, and everything else is parked or hidden.
    const Row rows[7] = {
        {defaultPos, upPos, upPos, upPos, buyMenuHide, colorMenuHide},
        {marketPos, downPos, upPos, upPos, buyMenuHide, colorMenuHide},
        {marketPos, upPos, downPos, upPos, buyMenuHide, colorMenuHide},
        {marketPos, upPos, upPos, downPos, buyMenuHide, colorMenuHide},
        {marketPos, upPos, upPos, upPos, buyMenuHide, colorMenuHide},
        {defaultPos, upPos, upPos, upPos, buyMenuDef, colorMenuHide},
        {defaultPos, upPos, upPos, upPos, buyMenuDef, colorMenuDef},
    };
    // Runs before the range check, so the buy button stays up to date even when `which` names no
    // row.
    dimUnaffordable();
    // A value outside 0 to 6 would index past the table; the menus then stay where they are.
    if (which < 0 || which > 6) {
        return;
    }
    const Row& row = rows[which];
    // Each frame closes the share f of the remaining distance; a long frame lands exactly.
    const float f = std::min(1.0f, 6.0f * game().time().deltaTime());
    const std::pair<SceneObject*, SceneObject*> moves[6] = {
        {camRotor, row.camRotor},         {ballMenu, row.ballMenu},
        {particleMenu, row.particleMenu}, {platformMenu, row.platformMenu},
        {buyMenu, row.buyMenu},           {colorMenu, row.colorMenu},
    };
    for (const auto& [moved, target] : moves) {
        if (moved == nullptr || target == nullptr) {
            continue;
        }
        const Vec3 p = moved->position();
        const Vec3 t = target->position();
        // A frame of 0.02 s gives f = 0.12, so a gap of 10 shrinks to 8.8. From about 0.167 s on,
        // f is 1 and the target is assigned directly, without overshooting.
        moved->setPosition(f >= 1.0f ? t : p + (t - p) * f);
    }
}

// Sets the view for onAfterFrame to glide to, shows the one preview group that was passed in, and
// puts the equipped item on display in it.
void MarketSystem::openTab(ItemCategory category, std::int32_t view, SceneObject* group) {
    which = view;
    show(balls, group == balls);
    show(trails, group == trails);
    show(platforms, group == platforms);
    const int equipped = read(game().store(), MarketCatalogue::key(category));
    // A stored value that is not a slot leaves the previews as they were instead of hiding all
    // five.
    if (equipped >= 1 && equipped <= 5) {
        showOnly(previews(category), equipped);
    }
}

void MarketSystem::ballClick() {
    openTab(ItemCategory::Ball, 1, balls);
}

void MarketSystem::trailClick() {
    openTab(ItemCategory::Trail, 2, trails);
}

void MarketSystem::platformsClick() {
    openTab(ItemCategory::Platform, 3, platforms);
}

// Fills the item panel for one item without buying it: only labels, previews, buttons and `which`
// change, and the store is just read. The preview group itself is not switched here; that is
// openTab's part.
void MarketSystem::select(ItemCategory category, int slot) {
    const CatalogueItem& item = MarketCatalogue::item(category, slot);
    const bool flagTrail = category == ItemCategory::Trail && slot == kFlagTrail;
    // The flag trail alone opens the country panel beside the item panel.
    which = flagTrail ? 6 : 5;
    const SystemLanguage language = game().language();
    // This text is also the key by which a purchase or a reward finds the item, so it has to stay
    // exactly a catalogue name.
    setText(subject, item.name.shown(language));
    setText(desc, item.description.shown(language));
    setText(price, item.priceText.shown(language));
    showOnly(previews(category), slot);
    if (flagTrail) {
        const int country = read(game().store(), kTrailCountry);
        if (country >= 1 && country <= 6) {
            showOnly(countries(), country);
        }
    }
    const ItemPanel panel{buyButton, buyButtonTxt, watchButton, watchButtonTxt};
    // Only the equipped slot counts as owned. With slot 2 stored, slot 1 of the same category is
    // on offer again, even if it was bought earlier.
    if (read(game().store(), MarketCatalogue::key(category)) == slot) {
        panel.showOwned(language);
    } else {
        panel.showOffer(item, language);
    }
}

// This and the following select methods take no arguments; each one fixes a category and a slot
// and leaves the work to select.
void MarketSystem::selectBall1() {
    select(ItemCategory::Ball, 1);
}
void MarketSystem::selectBall2() {
    select(ItemCategory::Ball, 2);
}
void MarketSystem::selectBall3() {
    select(ItemCategory::Ball, 3);
}
void MarketSystem::selectBall4() {
    select(ItemCategory::Ball, 4);
}
void MarketSystem::selectBall5() {
    select(ItemCategory::Ball, 5);
}
void MarketSystem::selectTrails1() {
    select(ItemCategory::Trail, 1);
}
void MarketSystem::selectTrails2() {
    select(ItemCategory::Trail, 2);
}
void MarketSystem::selectTrails3() {
    select(ItemCategory::Trail, 3);
}
void MarketSystem::selectTrails4() {
    select(ItemCategory::Trail, 4);
}
void MarketSystem::selectTrails5() {
    select(ItemCategory::Trail, 5);
}
void MarketSystem::selectPlatforms1() {
    select(ItemCategory::Platform, 1);
}
void MarketSystem::selectPlatforms2() {
    select(ItemCategory::Platform, 2);
}
void MarketSystem::selectPlatforms3() {
    select(ItemCategory::Platform, 3);
}
void MarketSystem::selectPlatforms4() {
    select(ItemCategory::Platform, 4);
}
void MarketSystem::selectPlatforms5() {
    select(ItemCategory::Platform, 5);
}

// The buy button of a shown item the balance does not cover looks out of reach; pressed, it still
// says why.
void MarketSystem::dimUnaffordable() {
    if (buyButton == nullptr || subject == nullptr) {
        return;
    }
    bool dim = false;
    // A button that is switched off, as for an owned item, is not dimmed as well.
    if (buyButton->interactable()) {
        const float balance = read(game().store(), kCurrentMoney);
        for (const CatalogueItem& item : MarketCatalogue::items()) {
            // The comparison is strict, so a balance equal to the price leaves the button bright,
            // in line with the test in buySystem.
            dim = dim || (item.isNamed(subject->text) && balance < static_cast<float>(item.price));
        }
    }
    // Written on every pass, false included, so the dimming goes away as soon as the balance or
    // the shown item changes.
    buyButton->dimmed = dim;
}

void MarketSystem::buySystem() {
    if (subject == nullptr) {
        return;
    }
    Store& store = game().store();
    bool bought = false;
    // Cheapest tier first; the shown name matches at most one item, so one press buys at most
    // one, and only when the balance covers that item's price.
    const auto items = MarketCatalogue::items();
    // Relies on the catalogue's order: three neighbours form a tier, one per category. Tier index
    // 3, for instance, covers items 3 to 5, the ball, trail and platform of slot 2. The first
    // item's price decides for all three, so they need to cost the same.
    for (std::size_t tier = 0; tier < items.size(); tier += 3) {
        if (read(store, kCurrentMoney) < static_cast<float>(items[tier].price)) {
            continue;
        }
        for (std::size_t i = tier; i < tier + 3; ++i) {
            const CatalogueItem& item = items[i];
            if (!item.isNamed(subject->text)) {
                continue;
            }
            // The balance is always written before the slot.
            write(store, kCurrentMoney,
                  read(store, kCurrentMoney) - static_cast<float>(item.price));
            // Equipping overwrites the category's former slot, which thereby stops being owned.
            write(store, MarketCatalogue::key(item.category), item.slot);
            ItemPanel{buyButton, buyButtonTxt, watchButton, watchButtonTxt}.showOwned(
                game().language());
            bought = true;
        }
    }
    // Returning here keeps a successful purchase from being refused below. With a balance of 120
    // and a price of 100, the 20 left would no longer cover the item just bought, and the price
    // would shake.
    if (bought) {
        play(purchaseSound);
        return;
    }
    // A shown item that the balance does not cover: the price shakes.
    for (const CatalogueItem& item : items) {
        // A name that matches no catalogue item passes silently, with neither a purchase nor a
        // refusal.
        if (item.isNamed(subject->text) &&
            read(store, kCurrentMoney) < static_cast<float>(item.price)) {
            play(refusalSound);
            // The shake needs both a price label and a Shake on its object; the sound and the
            // message do not depend on it.
            if (Shake* shake = price != nullptr ? price->object().get<Shake>() : nullptr) {
                shake->shake();
            }
            if (refusal != nullptr) {
                refusal->show();
            }
        }
    }
}

// Choosing a flag costs nothing and leaves the equipped trail alone; it stores the number that
// select reads the next time the flag trail is shown.
void MarketSystem::chooseCountry(int country) {
    write(game().store(), kTrailCountry, country);
    showOnly(countries(), country);
}

void MarketSystem::TrailTurkey() {
    chooseCountry(1);
}
void MarketSystem::TrailUSA() {
    chooseCountry(2);
}
void MarketSystem::TrailRussia() {
    chooseCountry(3);
}
void MarketSystem::TrailChina() {
    chooseCountry(4);
}
void MarketSystem::TrailIndia() {
    chooseCountry(5);
}
void MarketSystem::TrailItaly() {
    chooseCountry(6);
}

void MarketSystem::watchAd() {
    // Nothing to change here: the watch button's video is AdmobShop's, and so is the reward,
    // which reads the shown item's name when the video has been watched.
}

}  // namespace ch
