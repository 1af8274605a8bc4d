#include <gtest/gtest.h>

#include <cmath>

#include "game/run/LaunchVelocity.h"

namespace ch {
namespace {

// Where a body thrown with `v` from `from` stands when it has covered the horizontal distance
// to `target`, under gravity `g`.
Vec3 whereItPasses(Vec3 from, Vec3 target, Vec3 v, float g) {
    const float d = std::hypot(target.x - from.x, target.z - from.z);
    const float t = d / std::hypot(v.x, v.z);
    return from + v * t - Vec3(0.0f, 0.5f * g * t * t, 0.0f);
}

TEST(LaunchVelocity, ThrowsThroughTheTargetAtTheElevation) {
    const struct {
        Vec3 from, target;
        float gravity, degrees;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 5}, 9.81f, 70},        // a hop straight ahead
        {{1.5f, 0, 0}, {0, 0, 5}, 9.81f, 70},     // from the right
        {{-1.5f, 0, 40}, {0, 0, 45}, 9.81f, 70},  // from the left, further on
        {{0, 0, 0}, {0, 0, 10}, 9.81f, 60},       // a double jump
        {{0, 1.5f, 20}, {0, 0, 25}, 9.81f, 70},   // from above, after a jetpack flight
        {{0, -1.0f, 0}, {0, 0, 5}, 20.0f, 45},    // from below, other gravity
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " to "
                                        << c.target.z << " at " << c.degrees);
        const std::optional<Vec3> v = launchVelocity(c.from, c.target, c.gravity, c.degrees);
        ASSERT_TRUE(v.has_value());
        const Vec3 at = whereItPasses(c.from, c.target, *v, c.gravity);
        EXPECT_NEAR(at.x, c.target.x, 1e-4f);
        EXPECT_NEAR(at.y, c.target.y, 1e-3f);
        EXPECT_NEAR(at.z, c.target.z, 1e-4f);
        EXPECT_NEAR(std::atan2(v->y, std::hypot(v->x, v->z)), c.degrees * kDegToRad, 1e-5f);
    }
}

TEST(LaunchVelocity, TurnsOnlyTowardATargetOffToTheSide) {
    EXPECT_EQ(launchVelocity({0, 0, 0}, {0, 0, 5}, 9.81f, 70)->x, 0.0f);
    EXPECT_LT(launchVelocity({1.5f, 0, 0}, {0, 0, 5}, 9.81f, 70)->x, 0.0f);
    EXPECT_GT(launchVelocity({-1.5f, 0, 0}, {0, 0, 5}, 9.81f, 70)->x, 0.0f);
    // A target behind is thrown toward too.
    EXPECT_LT(launchVelocity({0, 0, 5}, {0, 0, 0}, 9.81f, 70)->z, 0.0f);
}

TEST(LaunchVelocity, NoArcReachesSomeTargets) {
    const struct {
        Vec3 from, target;
    } none[] = {
        {{0, -50, 0}, {0, 0, 5}},  // far below: d tan 70 + h < 0
        {{0, 0, 5}, {0, 0, 5}},    // right on it: 0 / 0
        {{0, -3, 5}, {0, 0, 5}},   // right below it
    };
    for (const auto& c : none) {
        EXPECT_EQ(launchVelocity(c.from, c.target, 9.81f, 70), std::nullopt);
    }
    // Right above the target the arc is a drop: no speed at all.
    EXPECT_EQ(launchVelocity({0, 2, 5}, {0, 0, 5}, 9.81f, 70), Vec3(0.0f));
}

}  // namespace
}  // namespace ch
