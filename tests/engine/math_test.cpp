/*
 * Fixes the number and rotation rules the game relies on: rounding, number texts, Euler angle
 * order, clamped blending and turning about a pivot. The cases feed small tables or hand-worked
 * values to the free functions of the maths header and keep no state between them. Rotations are
 * compared by the vectors they turn, because a quaternion and its negative stand for the same
 * rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Math.h"

namespace ch {
namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    // 0.49999997 catches rounding done by adding 0.5 and cutting off: in single precision that sum
    // is already 1, which would give 1 instead of 0.
    const struct {
        float in;
        int out;
    } cases[] = {{6.5f, 6},   {7.5f, 8},     {1.5f, 2},        {2.5f, 2},     {-2.5f, -2},
                 {-3.5f, -4}, {505.4f, 505}, {0.49999997f, 0}, {255.0f, 255}, {5.0f + 1.5f, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt(c.in), c.out) << c.in;
    }
    // Converting NaN or a value beyond int's range with a plain cast is undefined in C++, so the
    // function must settle them itself: NaN gives 0 and 1e20 stops at the largest int.
    EXPECT_EQ(roundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(roundToInt(1e20f), std::numeric_limits<int>::max());
}

TEST(GeneralNumberFormat, MatchesTheGameTexts) {
    // At most seven significant digits are kept, and from 1e7 on the text turns to an exponent of
    // at least two digits: 9999999 stays plain while 12345678 is rounded to 1.234568E+07. Negative
    // zero loses its sign.
    const struct {
        float in;
        const char* out;
    } cases[] = {{57.0f, "57"},
                 {12.5f, "12.5"},
                 {0.0f, "0"},
                 {-0.0f, "0"},
                 {2000.0f, "2000"},
                 {9999999.0f, "9999999"},
                 {1e7f, "1E+07"},
                 {12345678.0f, "1.234568E+07"},
                 {3.999998f, "3.999998"},
                 {1.4f, "1.4"},
                 {1.5f, "1.5"},
                 {-3.0f, "-3"},
                 {1e9f, "1E+09"},
                 {0.1f, "0.1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatGeneral(c.in), c.out) << c.in;
    }
}

TEST(GameSpeedRamp, SinglePrecisionStepsTopOutAfterTwentySevenRises) {
    float scale = 1.4f;
    int rises = 0;
    // Exact steps would reach 4.0 after 26 rises. The float sum is then still just below it, about
    // 3.999998, so a 27th rise follows and ends above 4.
    while (scale < 4.0f) {
        scale += 0.1f;
        ++rises;
    }
    EXPECT_EQ(rises, 27);
    EXPECT_EQ(formatGeneral(scale), "4.099998");
}

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Euler, RollThenPitchThenYawAboutWorldAxes) {
    // Yaw 90 alone turns +z to +x; pitch 90 alone turns +y to +z; roll 90 turns +x to +y.
    expectNear(eulerDegrees(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
    expectNear(eulerDegrees(90, 0, 0) * Vec3(0, 1, 0), Vec3(0, 0, 1));
    expectNear(eulerDegrees(0, 0, 90) * Vec3(1, 0, 0), Vec3(0, 1, 0));
    // Order: roll first, then pitch, then yaw, each about the fixed world axes.
    const Quat q = eulerDegrees(30, 40, 50);
    // The rightmost factor acts first, so this product rolls by 50, pitches by 30 and then yaws by
    // 40.
    const Quat expected = angleAxisDegrees(40, {0, 1, 0}) * angleAxisDegrees(30, {1, 0, 0}) *
                          angleAxisDegrees(50, {0, 0, 1});
    expectNear(q * Vec3(0.3f, 0.5f, 0.7f), expected * Vec3(0.3f, 0.5f, 0.7f));
}

// The angles may come back as another triple for the same rotation: at a pitch of -90 yaw and roll
// turn about one line and can be traded for each other. Hence the rebuilt rotation is compared,
// and the angles themselves only for lying in 0 to below 360.
TEST(Euler, AnglesComeBackFromTheRotation) {
    const Vec3 cases[] = {{10, 20, 30}, {-90, 90, 0}, {300, 45, 200}, {0, 0, 0}, {89, 10, 10}};
    for (Vec3 e : cases) {
        const Quat q = eulerDegrees(e);
        const Quat back = eulerDegrees(toEulerDegrees(q));
        expectNear(back * Vec3(1, 2, 3), q * Vec3(1, 2, 3));
        const Vec3 angles = toEulerDegrees(q);
        for (float a : {angles.x, angles.y, angles.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
}

TEST(Interpolation, ClampsTheFactor) {
    expectNear(lerpClamped({0, 0, 0}, {10, 0, 0}, 0.25f), {2.5f, 0, 0});
    expectNear(lerpClamped({0, 0, 0}, {10, 0, 0}, 4.0f), {10, 0, 0});
    expectNear(lerpClamped({0, 0, 0}, {10, 0, 0}, -1.0f), {0, 0, 0});
    const Quat a = angleAxisDegrees(170, {0, 1, 0});
    // The scalar part comes first, so this is the rotation by nothing. A normalised blend hits the
    // exact half angle at factor 0.5, which makes 85 degrees a fair expectation.
    const Quat b(1, 0, 0, 0);
    const Quat done = nlerpClamped(a, b, 3.0f);
    expectNear(done * Vec3(1, 0, 0), Vec3(1, 0, 0));
    // The shorter way: halfway from 170 degrees to none is 85 degrees.
    expectNear(nlerpClamped(a, b, 0.5f) * Vec3(0, 0, 1),
               angleAxisDegrees(85, {0, 1, 0}) * Vec3(0, 0, 1));
}

TEST(RotateAbout, TurnsAroundALineThroughAPivot) {
    const Vec3 pivot(0, -2.66f, 0);
    // The point lies 2.025 above the pivot; a quarter turn about z takes +y to -x and leaves z at
    // 5.
    expectNear(rotateAbout({0, -0.635f, 5}, pivot, {0, 0, 1}, 90), {-2.025f, -2.66f, 5});
}

}  // namespace
}  // namespace ch
