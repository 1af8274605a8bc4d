#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RewardedAds.h"

namespace ch {

class LocalAdService;

/// One event of a rewarded ad, as the service reports it.
struct AdEvent {
    enum class Kind { Loaded, FailedToLoad, Opening, FailedToShow, UserEarnedReward, Closed };
    Kind kind = Kind::Loaded;
    std::string message;  ///< FailedToLoad, FailedToShow
    AdReward reward;      ///< UserEarnedReward
};

/// A rewarded ad of the local stand-in service. Requests, showing and the events go through the
/// service; the events reach the subscribed handlers on the main thread when the service drains
/// its queue. Destroying the ad drops its pending requests and events and ends its video.
class LocalRewardedAd final : public RewardedAd {
  public:
    LocalRewardedAd(LocalAdService& service, std::string adUnitId);
    ~LocalRewardedAd() override;

    void onLoaded(std::function<void()> handler) override;
    void onFailedToLoad(std::function<void(const std::string& message)> handler) override;
    void onOpening(std::function<void()> handler) override;
    void onFailedToShow(std::function<void(const std::string& message)> handler) override;
    void onUserEarnedReward(std::function<void(const AdReward& reward)> handler) override;
    void onClosed(std::function<void()> handler) override;

    void load(const AdRequest& request) override;
    bool isLoaded() const override { return loaded_; }
    void show() override;

    const std::string& adUnitId() const { return adUnitId_; }

    /// Reports an event; callable from any thread. It is handled on the main thread, after every
    /// event reported before it, unless the ad is gone by then.
    void report(AdEvent event) const;

    // For the service (main thread).
    void setLoaded(bool loaded) { loaded_ = loaded; }

  private:
    struct Handlers {
        std::vector<std::function<void()>> loaded;
        std::vector<std::function<void(const std::string&)>> failedToLoad;
        std::vector<std::function<void()>> opening;
        std::vector<std::function<void(const std::string&)>> failedToShow;
        std::vector<std::function<void(const AdReward&)>> earnedReward;
        std::vector<std::function<void()>> closed;
        void dispatch(const AdEvent& event) const;
    };

    LocalAdService& service_;
    std::string adUnitId_;
    // Shared with the queued events, which hold it weakly: an event of a destroyed ad is dropped.
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    bool loaded_ = false;
};

}  // namespace ch
