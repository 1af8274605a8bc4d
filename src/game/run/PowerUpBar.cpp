#include "game/run/PowerUpBar.h"

namespace ch {

namespace {
// The bar's seconds go 0.1 at a countdown step.
constexpr float kStep = 0.1f;

void setActive(SceneObject* o, bool active) {
    if (o != nullptr) {
        o->setActive(active);
    }
}
}  // namespace

void PowerUpBar::show(Icon icon, std::int32_t seconds) {
    if (Slider* bar = parts_.bar) {
        bar->setMaxValue(static_cast<float>(seconds));
        bar->setValue(static_cast<float>(seconds));
    }
    SceneObject* shown = icon == Icon::X2Speed ? parts_.x2SpeedIcon : parts_.doubleJumpIcon;
    const SceneObject* other = icon == Icon::X2Speed ? parts_.doubleJumpIcon : parts_.x2SpeedIcon;
    // An icon once moved to the second slot stays there; nothing moves it back.
    if (other != nullptr && other->activeSelf() && shown != nullptr &&
        parts_.secondSlot != nullptr) {
        shown->setPosition(parts_.secondSlot->position());
    }
    setActive(shown, true);
    setActive(parts_.holder, true);
}

bool PowerUpBar::drain() {
    if (parts_.bar == nullptr) {
        return false;
    }
    // The slider keeps its value within its range, so a step past 0 lands on exactly 0.
    parts_.bar->setValue(parts_.bar->value() - kStep);
    return parts_.bar->value() == 0.0f;
}

bool PowerUpBar::holdsTime() const {
    return parts_.bar != nullptr && parts_.bar->value() != 0.0f;
}

void PowerUpBar::hide() {
    setActive(parts_.holder, false);
    setActive(parts_.x2SpeedIcon, false);
    setActive(parts_.doubleJumpIcon, false);
}

}  // namespace ch
