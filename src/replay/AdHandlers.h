#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/RewardedAds.h"
#include "replay/RunReplay.h"

namespace ch {

/// The handlers the game subscribed to one rewarded ad, kind by kind, in subscription order: what
/// an ad that stands between the game and another ad (a recorder's) or that plays recorded events
/// (a replay's) hands each event to.
class AdHandlers {
  public:
    using Event = ReplayOutcome::AdEvent;

    void onLoaded(std::function<void()> h) { loaded_.push_back(std::move(h)); }
    void onFailedToLoad(std::function<void(const std::string&)> h) {
        failedToLoad_.push_back(std::move(h));
    }
    void onOpening(std::function<void()> h) { opening_.push_back(std::move(h)); }
    void onFailedToShow(std::function<void(const std::string&)> h) {
        failedToShow_.push_back(std::move(h));
    }
    void onUserEarnedReward(std::function<void(const AdReward&)> h) {
        earnedReward_.push_back(std::move(h));
    }
    void onClosed(std::function<void()> h) { closed_.push_back(std::move(h)); }

    /// Calls every handler of `event`'s kind; `message` and `reward` go to the kinds that take
    /// them.
    void dispatch(Event event, const std::string& message, const AdReward& reward) const;

  private:
    std::vector<std::function<void()>> loaded_;
    std::vector<std::function<void(const std::string&)>> failedToLoad_;
    std::vector<std::function<void()>> opening_;
    std::vector<std::function<void(const std::string&)>> failedToShow_;
    std::vector<std::function<void(const AdReward&)>> earnedReward_;
    std::vector<std::function<void()>> closed_;
};

}  // namespace ch
