/*
 * Drags a simulated finger across the canvas and measures how far the column turns. The fixture
 * builds a scene holding just the column, stores a sensitivity before the world starts, and reads
 * the angle back from the column's rotation after the finger lifts. The tests go from stored
 * sensitivity to turn speed, then from finger distance to degrees, and end with the cases in which
 * nothing may turn.
 */
#include <gtest/gtest.h>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "game/run/RotatingMil.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

struct RotatorFixture {
    // Declared before world, so its null initialiser has run before the scene callback can assign
    // it.
    RotatingMil* mil = nullptr;
    test::TestWorld world{[this](int, Scene& scene) {
        auto& column = scene.create(names::kColumn);
        column.setPosition({0, -2.66f, 0});
        mil = &column.add<RotatingMil>();
    }};
    explicit RotatorFixture(float sensitivity, bool store = true) {
        // With `store` false the key stays unset, which exercises the default.
        if (store) {
            write(world.store(), kSensAmount, sensitivity);
        }
        world.start();
    }
    // Drags the first finger `dx` canvas units to the right over `frames` frames.
    float dragDegrees(float dx, int frames) {
        auto& e = world.engine();
        e.pushPointer({PointerEvent::Kind::Down, 0, {0, 0}});
        world.frames(1);
        for (int i = 1; i <= frames; ++i) {
            // Equal steps that end exactly at dx: 270 over 5 frames moves 54 a frame.
            e.pushPointer({PointerEvent::Kind::Move, 0, {dx * static_cast<float>(i) / frames, 0}});
            world.frames(1);
        }
        e.pushPointer({PointerEvent::Kind::Up, 0, {dx, 0}});
        world.frames(2);
        // Seen from behind the turn is clockwise for a drag to the right: negative about +z.
        const Quat r = world.object(names::kColumn).rotation();
        // For a pure turn about z, z and w are the sine and cosine of half the angle, hence the
        // doubling.
        return degrees(2.0f * std::atan2(r.z, r.w));
    }
};

TEST(Rotator, SensitivitySetsTheTurnSpeed) {
    const struct {
        bool stored;
        float sens;
        float speed;
    } cases[] = {{false, 0, 25}, {true, 0, 25}, {true, 50, 25}, {true, 100, 50}, {true, 10, 5}};
    for (const auto& c : cases) {
        RotatorFixture f(c.sens, c.stored);
        EXPECT_FLOAT_EQ(f.mil->turnSpeed(), c.speed) << c.sens;
    }
}

TEST(Rotator, TheTurnFollowsTheFingersMovement) {
    RotatorFixture once(50);
    // A quarter of the width comes to -45 degrees.
    const float quarterWidth = once.dragDegrees(270, 5);
    // axis = 28.8 per canvas width; degrees = -(axis * 25 * 0.25)
    EXPECT_NEAR(quarterWidth, -(0.25f * 28.8f * 25 * 0.25f), 1e-3f);
    RotatorFixture twice(50);
    EXPECT_NEAR(twice.dragDegrees(540, 5), 2 * quarterWidth, 1e-3f);
    RotatorFixture left(100);
    // Twice the speed the other way gives +90 degrees, and in 3 frames instead of 5, so the frame
    // count does not matter.
    EXPECT_NEAR(left.dragDegrees(-270, 3), -2 * quarterWidth, 1e-3f);
    // The pivot stays where it is.
    EXPECT_NEAR(distance(left.world.object(names::kColumn).position(), Vec3(0, -2.66f, 0)), 0,
                1e-6f);
}

TEST(Rotator, NothingTurnsWithoutAMovingFingerOrControl) {
    RotatorFixture f(50);
    auto& e = f.world.engine();
    e.pushPointer({PointerEvent::Kind::Down, 0, {0, 0}});
    f.world.frames(5);  // a finger resting still
    e.pushPointer({PointerEvent::Kind::Up, 0, {0, 0}});
    f.world.frames(2);
    EXPECT_EQ(f.world.object(names::kColumn).rotation(), Quat(1, 0, 0, 0));
    f.mil->canControl = false;
    EXPECT_EQ(f.dragDegrees(500, 5), 0.0f);
}

}  // namespace
}  // namespace ch
