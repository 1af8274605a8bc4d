/*
 * Turns readings of a steady clock into clamped frame deltas, and discards the time spent
 * minimized or without the focus.
 */
#include "engine/window/FrameClock.h"

#include <algorithm>

namespace ch {

void FrameClock::hold() {
    // Whatever time passes from here on is not the game's.
    fresh_ = true;
    away_ = true;
}

bool FrameClock::takeAway() {
    const bool away = away_;
    away_ = false;
    return away;
}

void FrameClock::setMinimized(bool minimized) {
    minimized_ = minimized;
    if (holding()) {
        hold();
    }
}

void FrameClock::setFocused(bool focused) {
    focused_ = focused;
    if (holding()) {
        hold();
    }
}

float FrameClock::beginFrame(double now) {
    // Nothing is measured against the old last_, so a hold of 10 s gives 1/60 s, not the 0.1 s
    // limit.
    if (fresh_) {
        fresh_ = false;
        last_ = now;
        return kFreshDelta;
    }
    const double delta = now - last_;
    last_ = now;
    return static_cast<float>(std::clamp(delta, 0.0, static_cast<double>(kMaxDelta)));
}

}  // namespace ch
