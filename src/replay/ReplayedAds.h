#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Overlay.h"
#include "platform/RewardedAds.h"
#include "replay/RunReplay.h"

namespace ch {

class ReplayedAd;

/// The rewarded-video service of a replay: every event an ad hears is the one the recorded run
/// heard, in the frame it heard it, whatever the game asks. It is the engine overlay of the
/// videos too: a video covers the game from the show() that found its ad loaded until its
/// recorded close, as the game's own service does, so the same frames are held.
///
/// It also checks that the recorded events are ones a service could have raised for what the
/// game asked (an answer only to a request, a reward and a close only for the video showing); a
/// replay whose events do not fit is inconsistent(), which a verifier refuses.
class ReplayedAds final : public RewardedAds, public Overlay {
  public:
    /// `replay` must outlive the service.
    explicit ReplayedAds(const RunReplay& replay);
    ~ReplayedAds() override;

    /// The recorded frame the engine runs next (0 the run's first); its events come in its
    /// overlay update.
    void beginFrame(std::size_t frame);
    /// The first recorded event that no service could have raised there, or "".
    const std::string& inconsistent() const { return inconsistent_; }

    // RewardedAds
    void initialize(std::function<void()> done) override;
    std::unique_ptr<RewardedAd> create(std::string_view adUnitId) override;

    // Overlay
    bool covering() const override { return showing_ != nullptr; }
    void update(float realSeconds, std::span<const PointerEvent> events) override;
    void draw(OverlayDraw& out) const override;

    // For ReplayedAd.
    void forget(const ReplayedAd& ad);
    void showing(ReplayedAd* ad) { showing_ = ad; }
    ReplayedAd* showing() const { return showing_; }

  private:
    void refuse(std::string why);

    const RunReplay& replay_;
    std::vector<std::size_t> firstOutcome_;  // per frame, its first outcome's index
    std::size_t frame_ = 0;
    std::vector<ReplayedAd*> ads_;  // by number; nullptr once gone
    ReplayedAd* showing_ = nullptr;
    std::string inconsistent_;
};

}  // namespace ch
