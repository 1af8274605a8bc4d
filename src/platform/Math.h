#pragma once
// The game's maths: its own vector and rotation types and the few helpers whose exact behaviour
// the game relies on (rounding, number text, Euler order). Everything here is single precision,
// and every operation is worked out as GLM works it out, to the last bit, since the engine and
// the content's mesh building hand these values to GLM (through the one bridge of src/bridge),
// and a scene must play the same. No library type appears here: what the game's code sees of
// maths is this file.

#include <cmath>
#include <string>

namespace ch {

/// Two floats: canvas positions and sizes, texture coordinates.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr explicit Vec2(float s) : x(s), y(s) {}
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = {x + o.x, y + o.y}; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = {x - o.x, y - o.y}; }
    constexpr Vec2& operator*=(float s) { return *this = {x * s, y * s}; }
    constexpr Vec2& operator/=(float s) { return *this = {x / s, y / s}; }
    friend constexpr bool operator==(Vec2, Vec2) = default;
};

/// Three floats: world positions, directions, scales, Euler angles in degrees.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr explicit Vec3(float s) : x(s), y(s), z(s) {}
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 xy, float z_) : x(xy.x), y(xy.y), z(z_) {}

    constexpr float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    constexpr float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3& operator*=(float s) { return *this = {x * s, y * s, z * s}; }
    constexpr Vec3& operator/=(float s) { return *this = {x / s, y / s, z / s}; }
    friend constexpr bool operator==(Vec3, Vec3) = default;
};

/// A rotation as a unit quaternion; Quat(1, 0, 0, 0) is none. Built from angles by
/// eulerDegrees and angleAxisDegrees.
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    /// The real part first, as GLM takes it.
    constexpr Quat(float w_, float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Quat(float w_, Vec3 v) : x(v.x), y(v.y), z(v.z), w(w_) {}

    friend constexpr bool operator==(Quat, Quat) = default;
};

// Componentwise arithmetic.
constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator*(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
constexpr Vec2 operator/(Vec2 a, Vec2 b) {
    return {a.x / b.x, a.y / b.y};
}
constexpr Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
constexpr Vec2 operator*(float s, Vec2 a) {
    return {s * a.x, s * a.y};
}
constexpr Vec2 operator/(Vec2 a, float s) {
    return {a.x / s, a.y / s};
}
constexpr Vec2 operator+(Vec2 a, float s) {
    return {a.x + s, a.y + s};
}
constexpr Vec2 operator-(Vec2 a, float s) {
    return {a.x - s, a.y - s};
}
constexpr Vec2 operator-(Vec2 a) {
    return {-a.x, -a.y};
}
constexpr Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3 operator*(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr Vec3 operator/(Vec3 a, Vec3 b) {
    return {a.x / b.x, a.y / b.y, a.z / b.z};
}
constexpr Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vec3 operator*(float s, Vec3 a) {
    return {s * a.x, s * a.y, s * a.z};
}
constexpr Vec3 operator/(Vec3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
constexpr Vec3 operator+(Vec3 a, float s) {
    return {a.x + s, a.y + s, a.z + s};
}
constexpr Vec3 operator-(Vec3 a, float s) {
    return {a.x - s, a.y - s, a.z - s};
}
constexpr Vec3 operator-(Vec3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Quat operator-(Quat q) {
    return {-q.w, -q.x, -q.y, -q.z};
}

// The products and norms, summed in GLM's order.
constexpr float dot(Vec2 a, Vec2 b) {
    const Vec2 t = a * b;
    return t.x + t.y;
}
constexpr float dot(Vec3 a, Vec3 b) {
    const Vec3 t = a * b;
    return t.x + t.y + t.z;
}
constexpr float dot(Quat a, Quat b) {
    const float ww = a.w * b.w, xx = a.x * b.x, yy = a.y * b.y, zz = a.z * b.z;
    return (ww + xx) + (yy + zz);
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}
inline float length(Vec2 v) {
    return std::sqrt(dot(v, v));
}
inline float length(Vec3 v) {
    return std::sqrt(dot(v, v));
}
inline float length(Quat q) {
    return std::sqrt(dot(q, q));
}
inline float distance(Vec2 a, Vec2 b) {
    return length(b - a);
}
inline float distance(Vec3 a, Vec3 b) {
    return length(b - a);
}
inline Vec2 normalize(Vec2 v) {
    return v * (1.0f / std::sqrt(dot(v, v)));
}
inline Vec3 normalize(Vec3 v) {
    return v * (1.0f / std::sqrt(dot(v, v)));
}
/// The unit quaternion along `q`; none (identity) for a zero one.
inline Quat normalize(Quat q) {
    const float len = length(q);
    if (len <= 0.0f) {
        return {1.0f, 0.0f, 0.0f, 0.0f};
    }
    const float k = 1.0f / len;
    return {q.w * k, q.x * k, q.y * k, q.z * k};
}

// Componentwise min, max and absolute value (GLM's: a NaN in `a` stays).
constexpr float minOf(float a, float b) {
    return b < a ? b : a;
}
constexpr float maxOf(float a, float b) {
    return a < b ? b : a;
}
constexpr Vec2 min(Vec2 a, Vec2 b) {
    return {minOf(a.x, b.x), minOf(a.y, b.y)};
}
constexpr Vec2 max(Vec2 a, Vec2 b) {
    return {maxOf(a.x, b.x), maxOf(a.y, b.y)};
}
constexpr Vec3 min(Vec3 a, Vec3 b) {
    return {minOf(a.x, b.x), minOf(a.y, b.y), minOf(a.z, b.z)};
}
constexpr Vec3 max(Vec3 a, Vec3 b) {
    return {maxOf(a.x, b.x), maxOf(a.y, b.y), maxOf(a.z, b.z)};
}
inline Vec2 abs(Vec2 v) {
    return {std::fabs(v.x), std::fabs(v.y)};
}
inline Vec3 abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Rotations.
constexpr Quat conjugate(Quat q) {
    return {q.w, -q.x, -q.y, -q.z};
}
/// The rotation back; for a unit quaternion the conjugate.
constexpr Quat inverse(Quat q) {
    const Quat c = conjugate(q);
    const float d = dot(q, q);
    return {c.w / d, c.x / d, c.y / d, c.z / d};
}
/// `p` after `q`: q first, then p.
constexpr Quat operator*(Quat p, Quat q) {
    return {p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
            p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
            p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
            p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x};
}
/// `v` turned by `q`.
constexpr Vec3 operator*(Quat q, Vec3 v) {
    const Vec3 u(q.x, q.y, q.z);
    const Vec3 uv = cross(u, v);
    const Vec3 uuv = cross(u, uv);
    return v + ((uv * q.w) + uuv) * 2.0f;
}

/// Radians of `degrees`, and back, with GLM's factors.
constexpr float radians(float degrees) {
    return degrees * static_cast<float>(0.01745329251994329576923690768489);
}
constexpr float degrees(float radians) {
    return radians * static_cast<float>(57.295779513082320876798154814105);
}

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
