#include "engine/window/SwapPacer.h"

#include <algorithm>

namespace ch {

void SwapPacer::configure(int count, bool driverWaits, int refreshHz) {
    count_ = count;
    interval_ = count > 0 ? static_cast<double>(count) / std::max(refreshHz, 1) : 0.0;
    self_ = count > 0 && !driverWaits;
    next_ = 0.0;
    probed_ = 0;
    probeStart_ = 0.0;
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
    // Trust the driver only once swaps are seen to take their time.
    if (probed_ == 0) {
        probeStart_ = now;
    }
    if (++probed_ == kProbe + 1) {
        const double average = (now - probeStart_) / kProbe;
        if (average < interval_ * kBelief) {
            self_ = true;
            next_ = now;
        }
    }
    return 0.0;
}

}  // namespace ch
