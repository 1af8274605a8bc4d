#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ch {

/// A request for an ad, with default settings (no targeting, keywords or test devices).
struct AdRequest {};

/// The reward a watched video pays (not used by the game beyond the event itself).
struct AdReward {
    std::string type;
    double amount = 0.0;
};

/// One rewarded ad of the advertising service. Its events are raised on the main thread, in the
/// order the service reported them, during the engine's frame; every subscribed handler of an
/// event is called once per occurrence, in subscription order.
class RewardedAd {
  public:
    virtual ~RewardedAd() = default;

    virtual void onLoaded(std::function<void()> handler) = 0;
    virtual void onFailedToLoad(std::function<void(const std::string& message)> handler) = 0;
    virtual void onOpening(std::function<void()> handler) = 0;
    virtual void onFailedToShow(std::function<void(const std::string& message)> handler) = 0;
    virtual void onUserEarnedReward(std::function<void(const AdReward& reward)> handler) = 0;
    virtual void onClosed(std::function<void()> handler) = 0;

    /// Fetches an ad in the background; loaded or failed-to-load follows later.
    virtual void load(const AdRequest& request) = 0;
    /// An ad is ready to show.
    virtual bool isLoaded() const = 0;
    /// Plays the loaded ad full screen: opening, then user-earned-reward if watched through,
    /// then closed. Without a loaded ad: failed-to-show.
    virtual void show() = 0;
};

/// The rewarded-video advertising service.
class RewardedAds {
  public:
    virtual ~RewardedAds() = default;
    /// Makes the service usable; `done` runs once it is.
    virtual void initialize(std::function<void()> done) = 0;
    virtual std::unique_ptr<RewardedAd> create(std::string_view adUnitId) = 0;
    AdRequest buildRequest() const { return AdRequest{}; }
};

}  // namespace ch
