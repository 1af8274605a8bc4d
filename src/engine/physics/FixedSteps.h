#pragma once

#include <algorithm>

#include "platform/PhysicsSettings.h"
#include "platform/Time.h"

namespace ch {

/// How many fixed physics steps a frame runs. The frames' game time gathers in an accumulator
/// and is spent in steps of PhysicsSettings::kStep; a frame runs at most kMaxSteps, what a frame
/// at the game delta's cap needs with the time carried from the frame before. Past that the
/// rest is dropped to one step's worth, so a machine that falls behind drops game time rather
/// than running ever more steps a frame (each of which makes the next frame longer still).
class FixedSteps {
  public:
    static constexpr int kMaxSteps = 17;
    static_assert(kMaxSteps * PhysicsSettings::kStep >= Time::kMaxGameDelta,
                  "a frame at the delta's cap must be able to spend its time");

    /// Adds a frame's game seconds; the steps to run now.
    int take(float gameSeconds) {
        accumulated_ += gameSeconds;
        int steps = 0;
        while (accumulated_ >= PhysicsSettings::kStep && steps < kMaxSteps) {
            accumulated_ -= PhysicsSettings::kStep;
            ++steps;
        }
        if (steps == kMaxSteps) {
            accumulated_ = std::min(accumulated_, PhysicsSettings::kStep);
        }
        return steps;
    }
    /// Game seconds gathered and not yet stepped.
    float carried() const { return accumulated_; }
    void reset() { accumulated_ = 0.0f; }

  private:
    float accumulated_ = 0.0f;
};

}  // namespace ch
