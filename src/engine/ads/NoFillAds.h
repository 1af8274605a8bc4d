#pragma once

#include <memory>

#include "platform/RewardedAds.h"

namespace ch {

/// The ad service of a build or test without one: every load fails at once with the message
/// "no ad service", so the game's handlers run as they do offline.
class NoFillAds final : public RewardedAds {
  public:
    void initialize(std::function<void()> done) override {
        if (done) {
            done();
        }
    }
    std::unique_ptr<RewardedAd> create(std::string_view adUnitId) override;
};

}  // namespace ch
