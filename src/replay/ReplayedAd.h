#pragma once

#include <cstdint>
#include <string>

#include "platform/RewardedAds.h"
#include "replay/HandledAd.h"
#include "replay/RunReplay.h"

namespace ch {

class ReplayedAds;

/// One ad of a ReplayedAds.
class ReplayedAd final : public HandledAd {
  public:
    ReplayedAd(ReplayedAds& service, std::uint32_t number) : service_(service), number_(number) {}
    ~ReplayedAd() override;

    void load(const AdRequest&) override { ++requests_; }
    bool isLoaded() const override { return loaded_; }
    void show() override;

    std::uint32_t number() const { return number_; }
    /// Hands the recorded `event` on; "" when a service could have raised it now, else why not.
    std::string deliver(ReplayOutcome::AdEvent event);

  private:
    ReplayedAds& service_;
    std::uint32_t number_;
    int requests_ = 0;     // loads not answered yet
    int failedShows_ = 0;  // shows that found nothing loaded, not answered yet
    bool loaded_ = false;
    bool opened_ = false;    // the video showing has opened
    bool rewarded_ = false;  // ... and paid its reward
};

}  // namespace ch
