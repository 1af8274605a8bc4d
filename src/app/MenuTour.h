#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/tasks/TaskScheduler.h"
#include "platform/SceneId.h"
#include "platform/Task.h"

namespace ch {

class Engine;
class TourWait;
struct CatalogueItem;

/// The autoplay bot's walk through the menus once its runs are over: from the main menu to the
/// market (buys the cheapest item it can afford and does not own), to the upgrade shop (buys a
/// jetpack level), to the leaderboard (finds its own row) and back to the main menu. It presses
/// the same buttons a finger would and reports each step as a line starting with "tour: ".
/// `shot` is called with a name ("menu", "market", "market-bought", "shop", "leaderboard",
/// "menu-end") when a scene stands ready for a screenshot.
///
/// The walk is one timed task (`walk()`), written in the order it goes, on a scheduler of its
/// own: no scene owns it, since it outlives them all.
class MenuTour {
  public:
    using Shot = std::function<void(const std::string& name)>;

    MenuTour(Engine& engine, std::ostream& out, Shot shot = {});
    ~MenuTour();
    MenuTour(const MenuTour&) = delete;
    MenuTour& operator=(const MenuTour&) = delete;

    /// Call before every Engine::frame.
    void beforeFrame();
    bool finished() const { return tasks_.liveCount() == 0; }
    /// A step could not do what it came for (nothing to buy, no row found).
    bool failed() const { return failed_; }

  private:
    Task walk();

    /// Resumes once `ready` holds, asked before each frame from the next one on.
    detail::TaskAwaiter until(std::function<bool()> ready);
    /// Resumes once `scene` has stood for the frames a scene takes to fade in and settle.
    detail::TaskAwaiter sceneReady(SceneId scene);
    /// Resumes `frames` frames on.
    detail::TaskAwaiter frames(long frames);

    // The steps between the waits.
    /// The cheapest item not owned that the balance pays for, leaving something for the
    /// upgrade shop if it can; nullptr when there is none.
    const CatalogueItem* marketPick() const;
    /// Says whether buying `item` from a balance of `before` took.
    void reportMarket(const CatalogueItem& item, float before);
    /// Says whether the jetpack's level rose from `levelBefore` for a balance of `before`.
    void reportShop(int levelBefore, float before);
    /// The leaderboard's row of the player's own name, if it shows one: its text and rank.
    bool findOwnRow(std::string& text, int& rank) const;
    float balance() const;

    bool press(const std::string& name);
    bool reachable(const std::string& name) const;
    bool dismissTutorial();
    void shot(const std::string& name);
    void say(const std::string& line);
    void fail(const std::string& line);

    Engine& engine_;
    std::ostream& out_;
    Shot shot_;
    TaskScheduler tasks_;
    std::shared_ptr<TourWait> wait_;  ///< what the walk waits for now
    std::int64_t frame_ = 0;
    int scene_ = -1;
    long framesInScene_ = 0;
    bool failed_ = false;
};

}  // namespace ch
