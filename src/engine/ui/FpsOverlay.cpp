#include "engine/ui/FpsOverlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace ch {

namespace {
constexpr double kWindow = 1.0;      // seconds of history
constexpr double kTextEvery = 0.25;  // seconds between text updates, so it can be read
}  // namespace

void FpsOverlay::update(float, std::span<const PointerEvent>) {
    tick(
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void FpsOverlay::tick(double now) {
    // A gap longer than the whole window is the loop held (minimized, in the background), not a
    // frame: the count starts over.
    if (!times_.empty() && now - times_.back() > kWindow) {
        times_.clear();
    }
    times_.push_back(now);
    // Keep one frame at or before the window's start, so the first interval in it is known.
    while (times_.size() > 2 && times_[1] <= now - kWindow) {
        times_.pop_front();
    }
    if (now >= nextText_) {
        nextText_ = now + kTextEvery;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f fps  worst %.1f ms", framesPerSecond(),
                      worstMilliseconds());
        text_ = buf;
    }
}

float FpsOverlay::framesPerSecond() const {
    if (times_.size() < 2) {
        return 0.0f;
    }
    const double span = times_.back() - times_.front();
    return span > 0.0 ? static_cast<float>(static_cast<double>(times_.size() - 1) / span) : 0.0f;
}

float FpsOverlay::worstMilliseconds() const {
    double worst = 0.0;
    for (std::size_t i = 1; i < times_.size(); ++i) {
        worst = std::max(worst, times_[i] - times_[i - 1]);
    }
    return static_cast<float>(worst * 1000.0);
}

void FpsOverlay::draw(OverlayDraw& out) const {
    out.quads.push_back(
        {Vec2(-372.0f, 912.0f), Vec2(320.0f, 56.0f), Color{0.0f, 0.0f, 0.0f, 0.55f}, 14.0f});
    out.texts.push_back(
        {text_, Vec2(-372.0f, 912.0f), 30.0f, Color{0.55f, 1.0f, 0.6f, 1.0f}, false});
}

}  // namespace ch
