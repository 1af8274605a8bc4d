#include "app/MenuTour.h"

#include "engine/Engine.h"
#include "game/SceneNames.h"
#include "game/market/MarketCatalogue.h"
#include "game/progression/StoreKeys.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/SceneId.h"

namespace ch {

namespace {
// Frames a scene is given to fade in and settle before the tour acts in it.
constexpr long kSettle = 60;
// Frames the market's panels take to glide into place.
constexpr long kGlide = 45;
// Longest wait for the leaderboard's reply, in frames.
constexpr long kReplyWait = 600;

std::string tabOf(ItemCategory c) {
    return c == ItemCategory::Ball    ? names::kBallTab
           : c == ItemCategory::Trail ? names::kTrailTab
                                      : names::kPlatformTab;
}
std::string selectOf(ItemCategory c, int slot) {
    const char* stem = c == ItemCategory::Ball    ? names::kSelectBall
                       : c == ItemCategory::Trail ? names::kSelectTrail
                                                  : names::kSelectPlatform;
    return stem + std::to_string(slot);
}
}  // namespace

MenuTour::MenuTour(Engine& engine, std::ostream& out, Shot shot)
    : engine_(engine), out_(out), shot_(std::move(shot)) {}

void MenuTour::go(Step next) {
    step_ = next;
    framesInStep_ = 0;
}

bool MenuTour::reachable(const std::string& name) const {
    SceneObject* o = engine_.scene().find(name);
    Button* b = o != nullptr ? o->get<Button>() : nullptr;
    return b != nullptr && UiSystem::reachable(*b);
}

bool MenuTour::press(const std::string& name) {
    SceneObject* o = engine_.scene().find(name);
    Button* b = o != nullptr ? o->get<Button>() : nullptr;
    if (b == nullptr || !UiSystem::reachable(*b)) {
        return false;
    }
    engine_.ui().press(*b);
    return true;
}

bool MenuTour::dismissTutorial() {
    SceneObject* card = engine_.scene().find(names::kTutorialCard);
    if (card != nullptr && card->activeInHierarchy() && reachable(names::kTutorialButton)) {
        press(names::kTutorialButton);
        return true;
    }
    return false;
}

void MenuTour::shot(const std::string& name) {
    if (shot_) {
        shot_(name);
    }
}

void MenuTour::fail(const std::string& line) {
    failed_ = true;
    out_ << "tour: " << line << '\n';
    out_.flush();
}

void MenuTour::beforeFrame() {
    if (finished() || engine_.pendingScene() >= 0) {
        return;
    }
    if (engine_.sceneIndex() != scene_) {
        scene_ = engine_.sceneIndex();
        framesInScene_ = 0;
    }
    ++framesInScene_;
    ++framesInStep_;
    Store& store = engine_.store();
    const float balance = read(store, kCurrentMoney);

    switch (step_) {
        case Step::Menu:
            if (scene_ == toIndex(SceneId::MainMenu) && framesInScene_ >= kSettle) {
                shot("menu");
                if (press(names::kGoMarket)) {
                    go(Step::Market);
                }
            }
            break;
        case Step::Market:
            if (scene_ != toIndex(SceneId::Market) || framesInScene_ < kSettle) {
                break;
            }
            if (dismissTutorial()) {
                framesInScene_ = kSettle - 15;
                break;
            }
            shot("market");
            {
                // The cheapest item not owned, leaving something for the upgrade shop if it can.
                const CatalogueItem* pick = nullptr;
                for (const CatalogueItem& item : MarketCatalogue::items()) {
                    const bool owned =
                        read(store, MarketCatalogue::key(item.category)) == item.slot;
                    if (owned || static_cast<float>(item.price) > balance) {
                        continue;
                    }
                    const bool leavesRoom = static_cast<float>(item.price) + 10.0f <= balance;
                    const bool pickLeavesRoom =
                        pick != nullptr && static_cast<float>(pick->price) + 10.0f <= balance;
                    if (pick == nullptr || (leavesRoom && !pickLeavesRoom) ||
                        (leavesRoom == pickLeavesRoom && item.price < pick->price)) {
                        pick = &item;
                    }
                }
                if (pick == nullptr) {
                    fail("market, nothing affordable (balance " + formatGeneral(balance) + ")");
                    press(names::kBackToMenu);
                    go(Step::MenuAgain);
                    break;
                }
                tab_ = tabOf(pick->category);
                select_ = selectOf(pick->category, pick->slot);
                itemName_ = std::string(pick->name.shown(engine_.language()));
                key_ = std::string(MarketCatalogue::key(pick->category).name);
                slot_ = pick->slot;
                price_ = pick->price;
            }
            press(tab_);
            go(Step::MarketItem);
            break;
        case Step::MarketItem:
            if (framesInStep_ >= kGlide) {
                press(select_);
                go(Step::MarketBuy);
            }
            break;
        case Step::MarketBuy:
            if (framesInStep_ >= kGlide) {
                // The press is handled in this frame, so the picture shows the item bought.
                shot("market-bought");
                balanceBefore_ = balance;
                press(names::kBuy);
                go(Step::MarketCheck);
            }
            break;
        case Step::MarketCheck:
            if (framesInStep_ < 3) {
                break;
            }
            if (store.getInt(key_) == slot_ &&
                balance == balanceBefore_ - static_cast<float>(price_)) {
                out_ << "tour: market bought \"" << itemName_ << "\" for " << price_
                     << " crystals (balance " << formatGeneral(balanceBefore_) << " -> "
                     << formatGeneral(balance) << ")\n";
                out_.flush();
            } else {
                fail("market, buying \"" + itemName_ + "\" changed nothing");
            }
            press(names::kBackToMenu);
            go(Step::MenuAgain);
            break;
        case Step::MenuAgain:
            if (scene_ == toIndex(SceneId::MainMenu) && framesInScene_ >= kSettle &&
                press(names::kGoShop)) {
                go(Step::Shop);
            }
            break;
        case Step::Shop:
            if (scene_ != toIndex(SceneId::UpgradeShop) || framesInScene_ < kSettle) {
                break;
            }
            if (dismissTutorial()) {
                framesInScene_ = kSettle - 15;
                break;
            }
            shot("shop");
            balanceBefore_ = balance;
            levelBefore_ = read(store, kCurrentJetpack);
            if (!press(names::kJetpackUpgrade)) {
                fail("shop, the jetpack upgrade cannot be pressed");
                press(names::kBackToMenu);
                go(Step::MenuThird);
                break;
            }
            go(Step::ShopCheck);
            break;
        case Step::ShopCheck:
            if (framesInStep_ < 3) {
                break;
            }
            if (read(store, kCurrentJetpack) == levelBefore_ + 1) {
                out_ << "tour: shop bought jetpack level " << levelBefore_ + 1 << " for "
                     << formatGeneral(balanceBefore_ - balance) << " crystals (balance "
                     << formatGeneral(balanceBefore_) << " -> " << formatGeneral(balance) << ")\n";
                out_.flush();
            } else {
                fail("shop, the jetpack level stayed at " + std::to_string(levelBefore_) +
                     " (balance " + formatGeneral(balance) + ")");
            }
            press(names::kBackToMenu);
            go(Step::MenuThird);
            break;
        case Step::MenuThird:
            if (scene_ == toIndex(SceneId::MainMenu) && framesInScene_ >= kSettle &&
                press(names::kGoLeaderboard)) {
                go(Step::Leaderboard);
            }
            break;
        case Step::Leaderboard: {
            if (scene_ != toIndex(SceneId::Leaderboard) || framesInScene_ < kSettle) {
                break;
            }
            const std::string name = read(store, kUserName);
            std::string found;
            int row = 0;
            for (int k = 0; k < 10 && found.empty(); ++k) {
                SceneObject* o = engine_.scene().find(names::kBoardRows[k]);
                const Label* l = o != nullptr ? o->get<Label>() : nullptr;
                if (l != nullptr && !name.empty() && l->text.rfind(name + "(", 0) == 0) {
                    found = l->text;
                    row = k + 1;
                }
            }
            if (found.empty() && framesInScene_ < kReplyWait) {
                break;
            }
            shot("leaderboard");
            if (found.empty()) {
                fail("leaderboard has no row for " + name);
            } else {
                out_ << "tour: leaderboard row " << row << " \"" << found << "\"\n";
                out_.flush();
            }
            press(names::kGoMenu);
            go(Step::MenuEnd);
            break;
        }
        case Step::MenuEnd:
            if (scene_ == toIndex(SceneId::MainMenu) && framesInScene_ >= kSettle) {
                shot("menu-end");
                out_ << "tour: done\n";
                out_.flush();
                go(Step::Done);
            }
            break;
        case Step::Done:
            break;
    }
}

}  // namespace ch
