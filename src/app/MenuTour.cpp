/*
 * Walks the game's menus by pressing their buttons, as one coroutine moved on once per frame.
 * beforeFrame counts how long the current scene has stood, asks the pending condition and then
 * gives the scheduler its pass. The waits made by until share one slot, wait_, so the walk waits
 * for one condition at a time. Between waits, plain helpers read the store and the scene, press a
 * button and write a line to the stream. A failed step is recorded and the walk goes on to the
 * next one.
 */
#include "app/MenuTour.h"

#include "engine/Engine.h"
#include "game/SceneNames.h"
#include "game/market/MarketCatalogue.h"
#include "game/progression/StoreKeys.h"
#include "platform/Button.h"
#include "platform/Label.h"

namespace ch {

namespace {
// Frames a scene is given to fade in and settle before the tour acts in it.
constexpr long kSettle = 60;
// Frames a dismissed tutorial card takes to go.
constexpr long kTutorialGone = 15;
// Frames the market's panels take to glide into place.
constexpr long kGlide = 45;
// Frames a press takes to be handled and stored.
constexpr long kPressed = 3;
// Longest wait for the leaderboard's reply, in frames.
constexpr long kReplyWait = 600;

// A category other than Ball or Trail falls to the platform names, here and in selectOf, so a new
// category needs a case in both.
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

/// What the walk waits for: asked before each frame, done once it holds.
class TourWait : public Completion {
  public:
    explicit TourWait(std::function<bool()> ready) : ready_(std::move(ready)) {}
    void check() {
        // A condition may count down each time it is asked, so it is not asked again once it has
        // held. The finished wait stays in wait_ until the next one replaces it.
        if (!done() && ready_()) {
            markDone();
        }
    }

  private:
    std::function<bool()> ready_;
};

MenuTour::MenuTour(Engine& engine, std::ostream& out, Shot shot)
    : engine_(engine), out_(out), shot_(std::move(shot)) {
    // Started in the body, when every member is set: the walk uses wait_ and scene_, which are
    // declared after tasks_.
    tasks_.start(walk(), frame_);
}

MenuTour::~MenuTour() = default;

void MenuTour::beforeFrame() {
    // While a scene change is pending nothing is counted or asked, so neither the settle time nor
    // a frames() wait runs down during it.
    if (finished() || engine_.pendingScene() >= 0) {
        return;
    }
    if (engine_.sceneIndex() != scene_) {
        scene_ = engine_.sceneIndex();
        framesInScene_ = 0;
    }
    // A scene's first frame counts as 1, so sceneReady holds on its 60th frame.
    ++framesInScene_;
    if (wait_) {
        // Asked before the pass, so that a condition that holds now can let the walk go on in this
        // same frame.
        wait_->check();
    }
    tasks_.resumePass(0.0f, ++frame_);
}

Task MenuTour::walk() {
    co_await sceneReady(SceneId::MainMenu);
    // The picture is taken again until the press is taken.
    for (shot("menu"); !press(names::kGoMarket); shot("menu")) {
        co_await nextFrame();
    }

    co_await sceneReady(SceneId::Market);
    while (dismissTutorial()) {
        co_await frames(kTutorialGone);
    }
    shot("market");
    if (const CatalogueItem* pick = marketPick()) {
        // The results of these presses are not looked at: reportMarket judges by the store whether
        // the purchase took.
        press(tabOf(pick->category));
        co_await frames(kGlide);
        press(selectOf(pick->category, pick->slot));
        co_await frames(kGlide);
        // The press is handled in this frame, so the picture shows the item bought.
        shot("market-bought");
        const float before = balance();
        press(names::kBuy);
        co_await frames(kPressed);
        reportMarket(*pick, before);
    } else {
        fail("market, nothing affordable (balance " + formatGeneral(balance()) + ")");
    }
    press(names::kBackToMenu);

    co_await sceneReady(SceneId::MainMenu);
    while (!press(names::kGoShop)) {
        co_await nextFrame();
    }
    co_await sceneReady(SceneId::UpgradeShop);
    while (dismissTutorial()) {
        co_await frames(kTutorialGone);
    }
    shot("shop");
    // Both figures are read before the press, since reportShop can only compare them with what the
    // store holds afterwards.
    const float beforeShop = balance();
    const int levelBefore = read(engine_.store(), kCurrentJetpack);
    if (press(names::kJetpackUpgrade)) {
        co_await frames(kPressed);
        reportShop(levelBefore, beforeShop);
    } else {
        fail("shop, the jetpack upgrade cannot be pressed");
    }
    press(names::kBackToMenu);

    co_await sceneReady(SceneId::MainMenu);
    while (!press(names::kGoLeaderboard)) {
        co_await nextFrame();
    }
    co_await sceneReady(SceneId::Leaderboard);
    std::string row;
    int rank = 0;
    // The limit counts from the scene's start, settling included: after the 60 settle frames, up
    // to 540 more are left for the reply.
    while (!findOwnRow(row, rank) && framesInScene_ < kReplyWait) {
        co_await nextFrame();
    }
    shot("leaderboard");
    if (row.empty()) {
        fail("leaderboard has no row for " + read(engine_.store(), kUserName));
    } else {
        say("leaderboard row " + std::to_string(rank) + " \"" + row + "\"");
    }
    press(names::kGoMenu);

    co_await sceneReady(SceneId::MainMenu);
    shot("menu-end");
    say("done");
}

detail::TaskAwaiter MenuTour::until(std::function<bool()> ready) {
    wait_ = std::make_shared<TourWait>(std::move(ready));
    return waitFor(wait_);
}

detail::TaskAwaiter MenuTour::sceneReady(SceneId scene) {
    return until([this, scene] { return scene_ == toIndex(scene) && framesInScene_ >= kSettle; });
}

detail::TaskAwaiter MenuTour::frames(long frames) {
    // The count lives in the lambda and drops once per check: frames(3) goes 2, 1, 0 and holds on
    // the third.
    return until([left = frames]() mutable { return --left <= 0; });
}

const CatalogueItem* MenuTour::marketPick() const {
    const Store& store = engine_.store();
    const float money = balance();
    const CatalogueItem* pick = nullptr;
    for (const CatalogueItem& item : MarketCatalogue::items()) {
        // The store keeps one chosen slot per category, and only that one counts as owned here.
        const bool owned = read(store, MarketCatalogue::key(item.category)) == item.slot;
        if (owned || static_cast<float>(item.price) > money) {
            continue;
        }
        const bool leavesRoom = static_cast<float>(item.price) + 10.0f <= money;
        const bool pickLeavesRoom =
            pick != nullptr && static_cast<float>(pick->price) + 10.0f <= money;
        // An item that leaves 10 over beats one that does not; otherwise the lower price wins, and
        // of equal prices the earlier item stays. With a balance of 50, a pick at 45 (55 with the
        // margin) gives way to an item at 40 (exactly 50).
        if (pick == nullptr || (leavesRoom && !pickLeavesRoom) ||
            (leavesRoom == pickLeavesRoom && item.price < pick->price)) {
            pick = &item;
        }
    }
    return pick;
}

void MenuTour::reportMarket(const CatalogueItem& item, float before) {
    const std::string name(item.name.shown(engine_.language()));
    const float after = balance();
    // Both the chosen slot and the exact price must show in the store, so another change to the
    // balance within the kPressed frames also counts as a failure.
    if (read(engine_.store(), MarketCatalogue::key(item.category)) == item.slot &&
        after == before - static_cast<float>(item.price)) {
        say("market bought \"" + name + "\" for " + std::to_string(item.price) +
            " crystals (balance " + formatGeneral(before) + " -> " + formatGeneral(after) + ")");
    } else {
        fail("market, buying \"" + name + "\" changed nothing");
    }
}

void MenuTour::reportShop(int levelBefore, float before) {
    const float after = balance();
    if (read(engine_.store(), kCurrentJetpack) == levelBefore + 1) {
        say("shop bought jetpack level " + std::to_string(levelBefore + 1) + " for " +
            formatGeneral(before - after) + " crystals (balance " + formatGeneral(before) + " -> " +
            formatGeneral(after) + ")");
    } else {
        fail("shop, the jetpack level stayed at " + std::to_string(levelBefore) + " (balance " +
             formatGeneral(after) + ")");
    }
}

bool MenuTour::findOwnRow(std::string& text, int& rank) const {
    const std::string name = read(engine_.store(), kUserName);
    // Without a name the search text would be a bare "(", so no row is taken as the player's own.
    if (name.empty()) {
        return false;
    }
    for (std::size_t k = 0; k < names::kBoardRows.size(); ++k) {
        const SceneObject* o = engine_.scene().find(names::kBoardRows[k]);
        const Label* l = o != nullptr ? o->get<Label>() : nullptr;
        // A match at position 0 means the label starts with the name, and the bracket ends it:
        // "Ann" does not match "Anna(12)".
        if (l != nullptr && l->text.rfind(name + "(", 0) == 0) {
            text = l->text;
            rank = static_cast<int>(k) + 1;
            return true;
        }
    }
    return false;
}

float MenuTour::balance() const {
    return read(engine_.store(), kCurrentMoney);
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
    // True means the press was handed to the UI, not that its effect is in the store yet; callers
    // that read the result wait kPressed frames first.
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
    // The constructor's default is an empty function, and calling one would throw.
    if (shot_) {
        shot_(name);
    }
}

void MenuTour::say(const std::string& line) {
    out_ << "tour: " << line << '\n';
    out_.flush();
}

void MenuTour::fail(const std::string& line) {
    // Set once and not cleared, so a later step that succeeds, or the closing "done" line, does
    // not hide the failure.
    failed_ = true;
    say(line);
}

}  // namespace ch
