#pragma once

#include <array>
#include <cstddef>

namespace ch {

/// The real seconds the window hands the engine for its frames. While the frames keep one pace
/// (a display's refresh, or the pace a slow machine keeps: the median of the last frames, on a
/// grid of 1/7680 s) it hands that pace every frame, carrying the clock's wobble over until it
/// adds up to band() and giving it back in one frame then; a frame far off the pace (a stall)
/// goes as it came. Over any stretch the seconds handed add up to the seconds measured within
/// band(), so game time keeps to the wall clock, and a replay of steady play repeats one value
/// (docs/REPLAY.md).
class FrameSmoother {
  public:
    /// The pace's grid, steps a second.
    static constexpr double kGrid = 7680.0;
    /// Shortest and longest frame handed, in real seconds: what real displays give.
    static constexpr float kMinFrame = 1.0f / 500.0f;
    static constexpr float kMaxFrame = 0.1f;

    /// The seconds to hand over for a frame that measured `measured` real seconds.
    float next(float measured);
    /// Wobble carried over at most, in real seconds: 4 ms, or a quarter of a slow pace.
    double band() const;

  private:
    static constexpr std::size_t kWindow = 31;  // frames the pace is the median of
    std::array<float, kWindow> recent_{};
    std::size_t seen_ = 0;
    double pace_ = 0.0;  // the seconds handed while the frames keep pace
    double owed_ = 0.0;  // measured minus handed, carried over
};

}  // namespace ch
