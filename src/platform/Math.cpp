#include "platform/Math.h"

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace ch {

float roundHalfEven(float value) {
    // nearbyint honours the current rounding mode, which the program never changes from
    // round-to-nearest-even; std::rint would do the same but may raise FE_INEXACT traps.
    return std::nearbyint(value);
}

int roundToInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    const float r = roundHalfEven(value);
    if (r >= 2147483648.0f) {
        return INT_MAX;
    }
    if (r < -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(r);
}

std::string formatGeneral(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    if (value == 0.0f) {
        return "0";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
    // %G writes at least two exponent digits ("1E+07"), which is the form wanted.
    return text;
}

namespace {
// A turn of `radians` about the unit `axis`.
Quat angleAxis(float radians, Vec3 axis) {
    const float s = std::sin(radians * 0.5f);
    return {std::cos(radians * 0.5f), axis * s};
}
}  // namespace

Quat eulerDegrees(Vec3 e) {
    const Quat roll = angleAxis(radians(e.z), Vec3(0, 0, 1));
    const Quat pitch = angleAxis(radians(e.x), Vec3(1, 0, 0));
    const Quat yaw = angleAxis(radians(e.y), Vec3(0, 1, 0));
    return yaw * pitch * roll;
}

Quat eulerDegrees(float pitch, float yaw, float roll) {
    return eulerDegrees(Vec3(pitch, yaw, roll));
}

namespace {
float wrapDegrees(float d) {
    float w = std::fmod(d, 360.0f);
    if (w < 0.0f) {
        w += 360.0f;
    }
    if (w >= 360.0f) {
        w -= 360.0f;
    }
    return w + 0.0f;  // no negative zero
}
}  // namespace

Vec3 toEulerDegrees(Quat q) {
    // R = Ry(yaw) * Rx(pitch) * Rz(roll). Its third column is (cx*sy, -sx, cx*cy) and its
    // second row is (cx*sz, cx*cz, -sx).
    q = normalize(q);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float m12 = 2.0f * (y * z - w * x);  // row 1, column 2: -sin(pitch)
    const float sx = minOf(maxOf(-m12, -1.0f), 1.0f);
    float pitch = std::asin(sx);
    float yaw = 0.0f;
    float roll = 0.0f;
    if (std::fabs(sx) < 0.9999995f) {
        const float m02 = 2.0f * (x * z + w * y);
        const float m22 = 1.0f - 2.0f * (x * x + y * y);
        const float m10 = 2.0f * (x * y + w * z);
        const float m11 = 1.0f - 2.0f * (x * x + z * z);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        const float m00 = 1.0f - 2.0f * (y * y + z * z);
        const float m20 = 2.0f * (x * z - w * y);
        yaw = std::atan2(-m20, m00);
    }
    return {wrapDegrees(degrees(pitch)), wrapDegrees(degrees(yaw)), wrapDegrees(degrees(roll))};
}

Quat angleAxisDegrees(float degrees, Vec3 axis) {
    const float len = length(axis);
    if (len <= 0.0f) {
        return Quat(1, 0, 0, 0);
    }
    return angleAxis(degrees * kDegToRad, axis / len);
}

Vec3 lerpClamped(Vec3 from, Vec3 to, float t) {
    t = minOf(maxOf(t, 0.0f), 1.0f);
    return from + (to - from) * t;
}

Quat nlerpClamped(Quat from, Quat to, float t) {
    t = minOf(maxOf(t, 0.0f), 1.0f);
    if (dot(from, to) < 0.0f) {
        to = -to;
    }
    const Quat q(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                 from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
    return normalize(q);
}

Vec3 rotateAbout(Vec3 point, Vec3 pivot, Vec3 axis, float degrees) {
    return pivot + angleAxisDegrees(degrees, axis) * (point - pivot);
}

}  // namespace ch
