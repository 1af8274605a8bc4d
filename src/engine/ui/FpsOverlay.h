#pragma once

#include <deque>
#include <string>

#include "engine/Overlay.h"

namespace ch {

/// The --show-fps counter: frames per second over the last second and the longest frame in it,
/// in a small box at the top-left of the canvas. Never covers the game.
class FpsOverlay final : public Overlay {
  public:
    bool covering() const override { return false; }
    void update(float realSeconds, std::span<const PointerEvent> events) override;
    void draw(OverlayDraw& out) const override;

    /// Counts a frame shown at `now` (seconds of a steady clock).
    void tick(double now);
    /// Frames in the last second (the whole history while it is shorter than a second).
    float framesPerSecond() const;
    /// Longest interval between frames in the last second, in milliseconds.
    float worstMilliseconds() const;
    const std::string& text() const { return text_; }

  private:
    std::deque<double> times_;  // frame times within the last second, oldest first
    double nextText_ = 0.0;
    std::string text_ = "-- fps";
};

}  // namespace ch
