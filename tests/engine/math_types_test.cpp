/*
 * Runs the platform's vector and quaternion operations beside their GLM counterparts and compares
 * each float component by its bit pattern. Each test builds its own generator, draws operands in
 * platform types, and converts them with toGlm for the GLM side, so both sides start from the same
 * inputs. No tolerance is allowed anywhere: a reordered sum or an extra division that changes the
 * last bit fails.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include "bridge/GlmBridge.h"
#include "platform/Math.h"

namespace ch {
namespace {

// The platform's maths gives GLM's results to the bit, so a scene plays the same whichever side
// of the bridge works a value out: random values, each operation both ways.
std::uint32_t bits(float f) {
    // Comparing patterns tells 0.0 from -0.0, which == on floats would not, and lets identical
    // NaNs match.
    return std::bit_cast<std::uint32_t>(f);
}
void expectSame(Vec3 a, glm::vec3 b) {
    EXPECT_EQ(bits(a.x), bits(b.x));
    EXPECT_EQ(bits(a.y), bits(b.y));
    EXPECT_EQ(bits(a.z), bits(b.z));
}
void expectSame(Quat a, glm::quat b) {
    EXPECT_EQ(bits(a.w), bits(b.w));
    EXPECT_EQ(bits(a.x), bits(b.x));
    EXPECT_EQ(bits(a.y), bits(b.y));
    EXPECT_EQ(bits(a.z), bits(b.z));
}

// The fixed seed repeats the same draws on every run of a build, so a failure can be reproduced.
struct Values {
    std::mt19937 dice{7};
    float number() { return std::uniform_real_distribution<float>(-50.0f, 50.0f)(dice); }
    Vec3 vec() { return {number(), number(), number()}; }
    Quat rotation() { return normalize(Quat(number(), number(), number(), number())); }
};

TEST(MathTypes, VectorsWorkOutAsGlmDoes) {
    Values v;
    for (int i = 0; i < 2000; ++i) {
        const Vec3 a = v.vec(), b = v.vec();
        const float s = v.number();
        // s lies in -50 to 50, so the divisor stays between about 50 and 150 and never reaches
        // zero.
        expectSame(a + b * s - a / (s + 100.0f), toGlm(a) + toGlm(b) * s - toGlm(a) / (s + 100.0f));
        expectSame(cross(a, b), glm::cross(toGlm(a), toGlm(b)));
        expectSame(normalize(a), glm::normalize(toGlm(a)));
        EXPECT_EQ(bits(dot(a, b)), bits(glm::dot(toGlm(a), toGlm(b))));
        EXPECT_EQ(bits(length(a)), bits(glm::length(toGlm(a))));
        EXPECT_EQ(bits(distance(a, b)), bits(glm::distance(toGlm(a), toGlm(b))));
        const Vec2 p(a.x, a.y), q(b.x, b.y);
        EXPECT_EQ(bits(length(p - q)), bits(glm::length(toGlm(p) - toGlm(q))));
    }
}

TEST(MathTypes, RotationsWorkOutAsGlmDoes) {
    Values v;
    for (int i = 0; i < 2000; ++i) {
        const Quat p = v.rotation(), q = v.rotation();
        const Vec3 a = v.vec();
        expectSame(p * q, toGlm(p) * toGlm(q));
        expectSame(p * a, toGlm(p) * toGlm(a));
        expectSame(inverse(p), glm::inverse(toGlm(p)));
        const Quat raw(v.number(), v.number(), v.number(), v.number());
        expectSame(normalize(raw), glm::normalize(toGlm(raw)));
        // With no length to divide by, GLM returns the identity rotation (w = 1), and the platform
        // must too.
        expectSame(normalize(Quat(0, 0, 0, 0)), glm::normalize(glm::quat(0, 0, 0, 0)));
        EXPECT_EQ(bits(dot(p, q)), bits(glm::dot(toGlm(p), toGlm(q))));
        // Widens the range to about -350 to 350 degrees, nearly a full turn either way.
        const float degrees = v.number() * 7.0f;
        const Vec3 axis = normalize(a);
        // The GLM side divides the already normalized axis by its length again, since rounding can
        // leave that length just off 1 and the division then changes bits.
        expectSame(angleAxisDegrees(degrees, axis),
                   glm::angleAxis(degrees * kDegToRad, toGlm(axis / length(axis))));
        const Vec3 e(v.number(), v.number(), v.number());
        // Applied to a vector, this product turns about z first, then x, then y; another order
        // gives a different rotation.
        expectSame(eulerDegrees(e), glm::angleAxis(glm::radians(e.y), glm::vec3(0, 1, 0)) *
                                        glm::angleAxis(glm::radians(e.x), glm::vec3(1, 0, 0)) *
                                        glm::angleAxis(glm::radians(e.z), glm::vec3(0, 0, 1)));
    }
}

}  // namespace
}  // namespace ch
