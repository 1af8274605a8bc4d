#pragma once

#include "platform/RewardedAds.h"
#include "replay/AdHandlers.h"

namespace ch {

/// A rewarded ad that keeps the game's handlers itself and raises the events of its choosing
/// through them: the base of an ad that stands between the game and another ad (a recorder's)
/// and of one that plays recorded events (a replay's).
class HandledAd : public RewardedAd {
  public:
    void onLoaded(std::function<void()> h) override { handlers_.onLoaded(std::move(h)); }
    void onFailedToLoad(std::function<void(const std::string&)> h) override {
        handlers_.onFailedToLoad(std::move(h));
    }
    void onOpening(std::function<void()> h) override { handlers_.onOpening(std::move(h)); }
    void onFailedToShow(std::function<void(const std::string&)> h) override {
        handlers_.onFailedToShow(std::move(h));
    }
    void onUserEarnedReward(std::function<void(const AdReward&)> h) override {
        handlers_.onUserEarnedReward(std::move(h));
    }
    void onClosed(std::function<void()> h) override { handlers_.onClosed(std::move(h)); }

  protected:
    AdHandlers handlers_;
};

}  // namespace ch
