#pragma once

#include <cstdint>
#include <string>

#include "platform/RewardedAds.h"
#include "replay/AdHandlers.h"
#include "replay/RunReplay.h"

namespace ch {

class ReplayedAds;

/// One ad of a ReplayedAds.
class ReplayedAd final : public RewardedAd {
  public:
    ReplayedAd(ReplayedAds& service, std::uint32_t number) : service_(service), number_(number) {}
    ~ReplayedAd() override;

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

    void load(const AdRequest&) override { ++requests_; }
    bool isLoaded() const override { return loaded_; }
    void show() override;

    std::uint32_t number() const { return number_; }
    /// Hands the recorded `event` on; "" when a service could have raised it now, else why not.
    std::string deliver(ReplayOutcome::AdEvent event);

  private:
    ReplayedAds& service_;
    std::uint32_t number_;
    AdHandlers handlers_;
    int requests_ = 0;     // loads not answered yet
    int failedShows_ = 0;  // shows that found nothing loaded, not answered yet
    bool loaded_ = false;
    bool opened_ = false;    // the video showing has opened
    bool rewarded_ = false;  // ... and paid its reward
};

}  // namespace ch
