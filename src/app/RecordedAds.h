#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/RewardedAds.h"
#include "replay/RunReplay.h"

namespace ch {

/// Stands between the game and its rewarded-video service and tells a listener of every event an
/// ad hands the game, as the game gets it (a replay's recorder). Everything else goes straight
/// through: the service still shows the videos and is still the engine's overlay.
class RecordedAds final : public RewardedAds {
  public:
    /// Hears each event: the ad's number (from number() when the ad was made) and the event.
    using Listener = std::function<void(std::uint32_t ad, ReplayOutcome::AdEvent event)>;
    /// Gives each new ad its number (the recorder counts the ads of a run).
    using Numbering = std::function<std::uint32_t()>;

    explicit RecordedAds(std::unique_ptr<RewardedAds> inner);
    ~RecordedAds() override;

    void setListener(Listener listener, Numbering numbering);
    RewardedAds& inner() { return *inner_; }

    void initialize(std::function<void()> done) override { inner_->initialize(std::move(done)); }
    std::unique_ptr<RewardedAd> create(std::string_view adUnitId) override;

  private:
    std::unique_ptr<RewardedAds> inner_;
    // Shared with the ads made, which may outlive a listener set later (never the service).
    std::shared_ptr<Listener> listener_ = std::make_shared<Listener>();
    Numbering numbering_;
};

}  // namespace ch
