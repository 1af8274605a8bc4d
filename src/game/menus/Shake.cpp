/*
 * A countdown drives a damped sine offset from a remembered rest position, which is restored when
 * time runs out.
 */
#include "game/menus/Shake.h"

#include <cmath>

#include "platform/Game.h"
#include "platform/Time.h"

namespace ch {

void Shake::shake() {
    // A restart in mid-swing must keep the old rest, or the object would end up displaced.
    if (!shaking()) {
        rest_ = object().localPosition();
    }
    left_ = seconds;
}

void Shake::onFrame() {
    if (!shaking()) {
        return;
    }
    left_ -= game().time().unscaledDeltaTime();
    if (left_ <= 0.0f) {
        left_ = 0.0f;
        object().setLocalPosition(rest_);
        return;
    }
    constexpr float kTau = 6.28318531f;
    const float elapsed = seconds - left_;
    // With the defaults and 0.2 s left: 16 x 0.5 x sin(2π x 1.8), about -7.6.
    const float sway = amplitude * (left_ / seconds) * std::sin(kTau * swingsPerSecond * elapsed);
    object().setLocalPosition(rest_ + Vec3(sway, 0.0f, 0.0f));
}

}  // namespace ch
