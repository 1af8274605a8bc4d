#pragma once
// The game's maths: GLM vectors and quaternions plus the few helpers whose exact behaviour the
// game relies on (rounding, number text, Euler order). Everything here is single precision.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace ch {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

/// Degrees to radians, with the factor the game's formulas are written with.
inline constexpr float kDegToRad = 0.017453292f;

/// Nearest integer, halves to the even neighbour (6.5 -> 6, 7.5 -> 8, -2.5 -> -2).
float roundHalfEven(float value);

/// roundHalfEven as an int. Values outside the int range saturate; NaN gives 0.
int roundToInt(float value);

/// The general number format: at most seven significant digits, whole numbers below 10^7 without
/// a decimal point ("57", "12.5", "3.999998"), exponent form from 10^7 on ("1E+07",
/// "1.234568E+07"). Negative zero prints as "0", NaN as "NaN", infinities as "Infinity".
std::string formatGeneral(float value);

/// Rotation from Euler angles in degrees (x = pitch, y = yaw, z = roll), applied roll about the
/// world z axis first, then pitch about the world x axis, then yaw about the world y axis.
Quat eulerDegrees(Vec3 pitchYawRoll);
Quat eulerDegrees(float pitch, float yaw, float roll);

/// The Euler angles in degrees, each in [0, 360), that eulerDegrees turns back into `rotation`.
Vec3 toEulerDegrees(Quat rotation);

/// Rotation of `degrees` about `axis` (need not be unit length; a zero axis gives identity).
Quat angleAxisDegrees(float degrees, Vec3 axis);

/// Linear interpolation with t clamped into [0, 1].
Vec3 lerpClamped(Vec3 from, Vec3 to, float t);

/// Normalised linear interpolation of rotations along the shorter way, t clamped into [0, 1].
Quat nlerpClamped(Quat from, Quat to, float t);

/// `point` turned by `degrees` about the line through `pivot` along `axis`.
Vec3 rotateAbout(Vec3 point, Vec3 pivot, Vec3 axis, float degrees);

/// Colour with components 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color rgba8(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace ch
