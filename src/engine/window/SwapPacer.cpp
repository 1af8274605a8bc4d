#include "engine/window/SwapPacer.h"

#include <algorithm>

namespace ch {

void SwapPacer::configure(int count, bool driverWaits, int refreshHz) {
    count_ = count;
    interval_ = count > 0 ? static_cast<double>(count) / std::max(refreshHz, 1) : 0.0;
    self_ = count > 0 && !driverWaits;
    next_ = 0.0;
    lastSwap_ = -1.0;
    probed_ = 0;
    early_ = 0;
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
