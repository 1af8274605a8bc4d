#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace ch {

class Engine;
class Button;

/// The autoplay bot's walk through the menus once its runs are over: from the main menu to the
/// market (buys the cheapest item it can afford and does not own), to the upgrade shop (buys a
/// jetpack level), to the leaderboard (finds its own row) and back to the main menu. It presses
/// the same buttons a finger would and reports each step as a line starting with "tour: ".
/// `shot` is called with a name ("menu", "market", "market-bought", "shop", "leaderboard",
/// "menu-end") when a scene stands ready for a screenshot.
class MenuTour {
  public:
    using Shot = std::function<void(const std::string& name)>;

    MenuTour(Engine& engine, std::ostream& out, Shot shot = {});

    /// Call before every Engine::frame.
    void beforeFrame();
    bool finished() const { return step_ == Step::Done; }
    /// A step could not do what it came for (nothing to buy, no row found).
    bool failed() const { return failed_; }

  private:
    enum class Step {
        Menu,
        Market,
        MarketItem,
        MarketBuy,
        MarketCheck,
        MenuAgain,
        Shop,
        ShopCheck,
        MenuThird,
        Leaderboard,
        MenuEnd,
        Done
    };

    void go(Step next);
    bool press(const std::string& name);
    bool reachable(const std::string& name) const;
    bool dismissTutorial();
    void shot(const std::string& name);
    void fail(const std::string& line);

    Engine& engine_;
    std::ostream& out_;
    Shot shot_;
    Step step_ = Step::Menu;
    int scene_ = -1;
    long framesInScene_ = 0;
    long framesInStep_ = 0;
    bool failed_ = false;

    // The market purchase under way.
    std::string tab_, select_, itemName_;
    std::string key_;
    int slot_ = 0;
    int price_ = 0;
    float balanceBefore_ = 0.0f;
    int levelBefore_ = 0;
};

}  // namespace ch
