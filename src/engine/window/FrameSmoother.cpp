#include "engine/window/FrameSmoother.h"

#include <algorithm>
#include <cmath>

namespace ch {

namespace {
// How far the median may stray from the pace before the pace follows it (a display of another
// rate, a machine that slowed down): half a millisecond, or 3% of a slow pace.
constexpr double kRepace = 0.0005;
constexpr double kRepaceShare = 0.03;
// A frame this much off the pace is none of it: handed as measured.
constexpr double kOffPace = 0.5;  // share of the pace
}  // namespace

double FrameSmoother::band() const {
    return std::max(0.004, pace_ * 0.25);
}

float FrameSmoother::next(float measured) {
    const double m = measured;
    recent_[seen_ % kWindow] = measured;
    ++seen_;
    std::array<float, kWindow> sorted = recent_;
    const std::size_t n = std::min(seen_, kWindow);
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.begin() + n);
    const double median = sorted[n / 2];
    // Until the window is full the pace follows every median; then only one that strays.
    if (seen_ <= kWindow || std::abs(median - pace_) > std::max(kRepace, pace_ * kRepaceShare)) {
        pace_ = std::max(1.0, std::round(median * kGrid)) / kGrid;
    }
    double handed = pace_;
    if (std::abs(m - pace_) > pace_ * kOffPace) {
        handed = m;
    } else {
        owed_ += m - pace_;
        if (std::abs(owed_) > band()) {
            handed = pace_ + owed_;
            owed_ = 0.0;
        }
    }
    const double clamped =
        std::clamp(handed, static_cast<double>(kMinFrame), static_cast<double>(kMaxFrame));
    // What the limits cut off is still owed, within the band.
    owed_ = std::clamp(owed_ + handed - clamped, -band(), band());
    return static_cast<float>(clamped);
}

}  // namespace ch
