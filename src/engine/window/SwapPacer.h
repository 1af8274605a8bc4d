#pragma once

namespace ch {

/// Keeps swaps to the asked vertical-blank count (0, 1 or 2) where the driver does not: when the
/// swap interval cannot be set, or is accepted and then ignored (as on a virtual display), the
/// loop sleeps between swaps instead. A count of 0 does not wait for the blank but still keeps to
/// one frame per refresh: the game counts its fades, slides and rings in frames, so frames the
/// display never shows would only rush them. Times in seconds of a steady clock.
class SwapPacer {
  public:
    /// A new count: `driverWaits` is whether the driver took the swap interval, `refreshHz` the
    /// display's refresh rate.
    void configure(int count, bool driverWaits, int refreshHz);
    /// No pacing at all, as count 0 (for --fixed-step, where every frame is 1/60 s of game time
    /// whatever the clock says, and a bot's session should run as fast as the machine allows).
    void unlimited();
    /// The count configured last (-1 before the first).
    int count() const { return count_; }
    /// Call right after a swap made at `now`; the seconds to sleep before the next frame.
    double afterSwap(double now);
    /// Whether the loop paces itself.
    bool pacing() const { return self_; }

    /// A swap that comes sooner than this share of the interval after the one before shows a
    /// driver that did not wait (one that waits never swaps early, whatever the frame's work).
    static constexpr double kEarly = 0.9;
    /// Swaps watched in each round of the driver's probation; more than kEarlyAllowed early ones
    /// in a round and the loop paces itself from then on.
    static constexpr int kProbe = 30;
    static constexpr int kEarlyAllowed = 3;

  private:
    int count_ = -1;
    double interval_ = 0.0;
    bool self_ = false;
    double next_ = 0.0;
    double lastSwap_ = -1.0;
    int probed_ = 0;
    int early_ = 0;
};

}  // namespace ch
