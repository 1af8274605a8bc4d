#include "game/run/LaunchVelocity.h"

#include <cmath>

namespace ch {

std::optional<Vec3> launchVelocity(Vec3 from, Vec3 target, float gravity, float elevationDegrees) {
    const float theta = elevationDegrees * kDegToRad;
    const Vec2 toTarget(target.x - from.x, target.z - from.z);
    const float d = length(toTarget);
    const float h = from.y - target.y;  // height above the target

    // v = (1 / cos θ) √(g d² / 2 (d tan θ + h)): no real speed unless d tan θ + h is positive.
    const float reach = d * std::tan(theta) + h;
    if (!(reach > 0.0f)) {
        return std::nullopt;
    }
    const float v = (1.0f / std::cos(theta)) * std::sqrt((gravity * 0.5f * d * d) / reach);
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    const float along = v * std::cos(theta);
    // Straight ahead needs no turn.
    const Vec2 dir = d > 0.0f ? toTarget / d : Vec2(0.0f, 1.0f);
    return Vec3(dir.x * along, v * std::sin(theta), dir.y * along);
}

}  // namespace ch
