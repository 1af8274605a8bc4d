/*
 * Works out round fills with angles taken clockwise from straight up, so the sine gives x and the
 * cosine y; a partial fill ends where a ray meets the rectangle's edge.
 */
#include "engine/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace ch::ui {

namespace {
constexpr float kTurn = 6.28318531f;

// Where the ray at clockwise angle `a` from up leaves the rectangle.
Vec2 edgePoint(Vec2 h, float a) {
    const float s = std::sin(a);
    const float c = std::cos(a);
    // A ray along an axis never meets one pair of sides; the huge distance lets the other pair win
    // the min.
    const float tx = std::abs(s) > 1e-7f ? h.x / std::abs(s) : 1e30f;
    const float ty = std::abs(c) > 1e-7f ? h.y / std::abs(c) : 1e30f;
    const float t = std::min(tx, ty);
    return {s * t, c * t};
}
}  // namespace

float clockwiseTurn(Vec2 offset) {
    float a = std::atan2(offset.x, offset.y);  // 0 up, positive toward +x: clockwise
    if (a < 0.0f) {
        a += kTurn;
    }
    return a / kTurn;
}

std::vector<Vec2> radialFillFan(Vec2 h, float amount) {
    std::vector<Vec2> fan;
    if (amount <= 0.0f || h.x <= 0.0f || h.y <= 0.0f) {
        return fan;
    }
    amount = std::min(amount, 1.0f);
    const float end = amount * kTurn;
    const float corner = std::atan2(h.x, h.y);
    // Half size (100, 100) puts the corners at 1/8, 3/8, 5/8 and 7/8 of a turn; amount 0.5 takes
    // two and ends at (0, -100).
    const float corners[4] = {corner, kTurn * 0.5f - corner, kTurn * 0.5f + corner, kTurn - corner};
    const Vec2 cornerPoints[4] = {{h.x, h.y}, {h.x, -h.y}, {-h.x, -h.y}, {-h.x, h.y}};
    fan.push_back({0.0f, 0.0f});
    fan.push_back({0.0f, h.y});
    for (int i = 0; i < 4; ++i) {
        if (corners[i] < end) {
            fan.push_back(cornerPoints[i]);
        }
    }
    fan.push_back(amount >= 1.0f ? Vec2(0.0f, h.y) : edgePoint(h, end));
    return fan;
}

}  // namespace ch::ui
