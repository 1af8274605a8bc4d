#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Overlay.h"
#include "engine/ads/AdEventQueue.h"
#include "engine/ads/AdVideo.h"
#include "engine/ads/LocalAdSettings.h"
#include "engine/ads/LocalRewardedAd.h"
#include "platform/Random.h"
#include "platform/RewardedAds.h"

namespace ch {

/// The rewarded-video service of the game: a local stand-in for an advertising network. A
/// request is answered after a latency, with a fill rate; showing a loaded ad plays a full-screen
/// video overlay with a countdown and a close control. Watched through, the ad raises opening,
/// user earned reward and closed; closed early, opening and closed.
///
/// It is also the engine overlay that shows the video: register it with Engine::addOverlay.
/// While the video covers the game the engine holds every game frame, so nothing of the game
/// moves behind it. Its update, which the engine calls on the main thread every frame, is where
/// everything happens: requests advance, the video advances, and then the event queue is drained
/// - in step 6 of a running frame (after the frame steps, before the timed tasks resume), and in
/// every held frame while the video covers the game, so the reward and the close of a finished
/// video are handled before the game's next frame runs.
class LocalAdService final : public RewardedAds, public Overlay {
  public:
    explicit LocalAdService(LocalAdSettings settings = {});
    ~LocalAdService() override;
    LocalAdService(const LocalAdService&) = delete;
    LocalAdService& operator=(const LocalAdService&) = delete;

    // RewardedAds
    /// Ready at once; `done` runs before this returns.
    void initialize(std::function<void()> done) override;
    /// An ad for `adUnitId`. With an empty id every request fails ("No ad unit id").
    std::unique_ptr<RewardedAd> create(std::string_view adUnitId) override;

    // Overlay
    bool covering() const override { return video_.has_value(); }
    void update(float realSeconds, std::span<const PointerEvent> events) override;
    void draw(OverlayDraw& out) const override;

    /// The queue the events go through; post() is safe from any thread.
    AdEventQueue& events() { return queue_; }
    const LocalAdSettings& settings() const { return settings_; }
    /// Requests made so far (each load() of any ad) and requests still waiting for an answer.
    int requestsMade() const { return requestsMade_; }
    int requestsWaiting() const { return static_cast<int>(waiting_.size()); }
    /// The video on screen, if any.
    const AdVideo* video() const { return video_ ? &*video_ : nullptr; }

    // For LocalRewardedAd (main thread).
    void request(LocalRewardedAd& ad, const AdRequest& request);
    void play(LocalRewardedAd& ad);
    void forget(const LocalRewardedAd& ad);

  private:
    struct Waiting {
        LocalRewardedAd* ad;
        float secondsLeft;
    };
    void answer(LocalRewardedAd& ad);
    void finishVideo(AdVideo::State state);

    LocalAdSettings settings_;
    Random random_;
    AdEventQueue queue_;
    std::vector<Waiting> waiting_;
    std::optional<AdVideo> video_;
    LocalRewardedAd* playing_ = nullptr;
    int requestsMade_ = 0;
};

}  // namespace ch
