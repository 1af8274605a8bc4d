#pragma once

#include <functional>
#include <memory>
#include <span>

#include "engine/Overlay.h"
#include "engine/ads/AdEventQueue.h"
#include "platform/RewardedAds.h"

namespace ch {

/// The ad service of a build or test without one: every load fails with the message
/// "no ad service", so the game's handlers run as they do offline. As with a real network, the
/// failure is reported later, never from inside the call: events wait in a queue that the engine
/// drains in the frame's ad-event step (this service is an overlay that never covers the game).
class NoFillAds final : public RewardedAds, public Overlay {
  public:
    void initialize(std::function<void()> done) override {
        if (done) {
            done();
        }
    }
    std::unique_ptr<RewardedAd> create(std::string_view adUnitId) override;

    bool covering() const override { return false; }
    void update(float, std::span<const PointerEvent>) override { events_.drain(); }
    void draw(OverlayDraw&) const override {}

  private:
    AdEventQueue events_;
};

}  // namespace ch
