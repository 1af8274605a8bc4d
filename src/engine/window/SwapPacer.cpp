#include "engine/window/SwapPacer.h"

#include <algorithm>

namespace ch {

void SwapPacer::configure(int count, bool driverWaits, int refreshHz) {
    count_ = count;
    interval_ = static_cast<double>(std::max(count, 1)) / std::max(refreshHz, 1);
    // With no blank to wait for, the loop keeps the pace itself.
    self_ = count == 0 || !driverWaits;
    next_ = 0.0;
    lastSwap_ = -1.0;
    probed_ = 0;
    early_ = 0;
}

void SwapPacer::unlimited() {
    configure(0, false, 1);
    interval_ = 0.0;
    self_ = false;
}

double SwapPacer::afterSwap(double now) {
    if (interval_ <= 0.0) {
        return 0.0;
    }
    if (self_) {
        // The next frame is due one interval after this one was, but never in the past: a slow
        // frame is not made up for with a burst.
        next_ = next_ > 0.0 ? std::max(next_ + interval_, now) : now + interval_;
        return next_ - now;
    }
    // The driver stays on probation for good: slow frames at the start (or any time) look like
    // waiting, so only swaps that come early count against it, round after round.
    if (lastSwap_ >= 0.0 && now - lastSwap_ < interval_ * kEarly) {
        ++early_;
    }
    lastSwap_ = now;
    if (++probed_ == kProbe) {
        if (early_ > kEarlyAllowed) {
            self_ = true;
            next_ = now;
        }
        probed_ = 0;
        early_ = 0;
    }
    return 0.0;
}

}  // namespace ch
