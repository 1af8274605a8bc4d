#pragma once

namespace ch {

/// The real-time frame clock of the window, with a phone's manners: while the window is
/// minimized or has lost the focus the loop holds (no game frame runs), and the first frame after
/// a hold does not see the time that passed. Every delta is clamped, so a stall (a slow disk, a
/// debugger) never turns into one huge game step.
class FrameClock {
  public:
    /// Longest real delta a frame is given, in real seconds.
    static constexpr float kMaxDelta = 0.1f;
    /// Real delta of the first frame after the start or a hold, in real seconds.
    static constexpr float kFreshDelta = 1.0f / 60.0f;

    void setMinimized(bool minimized);
    void setFocused(bool focused);
    bool minimized() const { return minimized_; }
    bool focused() const { return focused_; }
    /// No game frame may run now.
    bool holding() const { return minimized_ || !focused_; }
    /// Whether the window was away (minimized, hidden, without the focus) at any moment since the
    /// last call, even when it is back already; clears that. A page hidden and shown again gets
    /// both events in one poll, since its frames stop while it is hidden: the game was away all
    /// the same.
    bool takeAway();

    /// Starts a frame at `now` (seconds of a steady clock) and returns its real delta in
    /// 0..kMaxDelta. Call only while not holding.
    float beginFrame(double now);

  private:
    void hold();

    bool minimized_ = false;
    bool focused_ = true;
    bool fresh_ = true;
    bool away_ = false;
    double last_ = 0.0;
};

}  // namespace ch
