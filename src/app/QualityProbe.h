#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/Overlay.h"
#include "platform/RenderSettings.h"
#include "platform/Store.h"

namespace ch {

/// Picks the starting graphics of a machine nobody has chosen them on yet (the page on a phone):
/// it watches the real length of the first frames and, while they are too long for the pace
/// that the vertical sync asks for, steps down a ladder of cheaper settings, each stored as the
/// settings screen stores the player's choice. A choice the player makes meanwhile ends it.
///
/// Each rung is measured over kMeasuredFrames frames after kSettleFrames frames to let the new
/// setting settle (buffers remade, shaders compiled); a rung is kept when the median frame is at
/// most kSlack times the paced frame (the refresh period times the blanks waited, one period
/// without vertical sync).
class QualityProbe final : public Overlay {
  public:
    /// One step of the ladder: the stored quality caption and anti-aliasing string (as
    /// GraphicsTables.h spells them; "" keeps the current one), and the most device pixels
    /// the page draws per CSS pixel (0: no cap).
    struct Rung {
        std::string_view quality;
        std::string_view antiAliasing;
        float pixelCap;
    };
    /// The current settings first, then cheaper ones.
    static constexpr std::array<Rung, 5> kLadder{{
        {"", "", 0.0f},
        {"Low", "", 0.0f},
        {"Low", "Disabled", 0.0f},
        {"Low", "Disabled", 1.5f},
        {"Low", "Disabled", 1.0f},
    }};
    static constexpr int kSettleFrames = 30;
    static constexpr int kMeasuredFrames = 60;
    static constexpr float kSlack = 1.25f;

    /// `pixelCap` caps the pixels drawn per CSS pixel (the page's canvas); `refreshHz` is the
    /// display's rate. Store and settings must outlive the probe.
    QualityProbe(Store& store, RenderSettings& render, float refreshHz,
                 std::function<void(float cap)> pixelCap);

    bool finished() const { return finished_; }
    /// The rung in force (an index into kLadder).
    int rung() const { return rung_; }

    bool covering() const override { return false; }
    void update(float realSeconds, std::span<const PointerEvent> events) override;
    void draw(OverlayDraw&) const override {}

  private:
    void step();
    /// Whether the stored graphics are still what the probe last left there.
    bool untouched() const;

    Store& store_;
    RenderSettings& render_;
    float refreshHz_;
    std::function<void(float)> pixelCap_;
    std::string quality_;
    std::string antiAliasing_;
    std::vector<float> frames_;
    int seen_ = 0;
    int rung_ = 0;
    bool finished_ = false;
};

}  // namespace ch
