#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/FixedSteps.h"
#include "platform/Behaviour.h"
#include "platform/Collider.h"
#include "platform/PhysicsSettings.h"
#include "platform/RigidBody.h"
#include "platform/Time.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

class Contacts : public Behaviour {
  public:
    std::vector<std::string> hits;
    void onCollisionEnter(SceneObject& other) override { hits.push_back("hit " + other.name()); }
    void onTriggerEnter(SceneObject& other) override { hits.push_back("enter " + other.name()); }
};

struct PhysicsFixture : ::testing::Test {
    test::TestWorld world{[](int, Scene& scene) {
        auto& floor = scene.create("Floor");
        floor.add<Collider>(Collider::boxShape({2, 0.25f, 2}));
        // The floor's top is at -0.75 + 0.25 = -0.5, so the ball of radius 0.5 comes to rest with
        // its centre at y 0.
        floor.setPosition({0, -0.75f, 0});
        auto& ball = scene.create("Ball");
        ball.add<RigidBody>();
        ball.add<Collider>(Collider::sphereShape(0.5f));
        ball.setPosition({0, 3, 0});
        ball.add<Contacts>();
        auto& volume = scene.create("Volume");
        volume.add<Collider>(Collider::boxShape({1, 1, 1}, true));
        volume.setPosition({10, 0, 0});
        volume.add<Contacts>();
    }};
    PhysicsFixture() { world.start(); }
    // Works only for Ball and Volume: Floor carries no Contacts, and the result is dereferenced
    // unchecked.
    Contacts& of(const char* name) { return *world.object(name).get<Contacts>(); }
};

TEST_F(PhysicsFixture, ABallFallsOntoTheFloorAndTouchesItOnce) {
    world.frames(120);
    // A single entry after two seconds shows that a lasting contact is reported when it begins and
    // not again at each step.
    EXPECT_EQ(of("Ball").hits, std::vector<std::string>{"hit Floor"});
    EXPECT_NEAR(world.object("Ball").position().y, 0.0f, 0.05f);
}

TEST_F(PhysicsFixture, TriggersSeeBodiesTheProgramMovesAndNothingBlocksThem) {
    // Neither side is physics-driven: a plain collider carried into the volume.
    SceneObject& floor = world.object("Floor");
    floor.setPosition({10, 0.5f, 0});
    // The first 0.02 s step falls in the second frame of 1/60 s, so one frame would be too few
    // here. The next step falls in the third, which the single frame further down supplies.
    world.frames(2);
    EXPECT_EQ(of("Volume").hits, std::vector<std::string>{"enter Floor"});
    // A kinematic ball moved through the volume enters it and is not stopped.
    auto& ball = world.object("Ball");
    ball.get<RigidBody>()->setKinematic(true);
    // At y -0.5 the ball's top is at 0, below the moved floor's underside at 0.25, so the volume
    // is the one thing it can touch.
    ball.setPosition({10, -0.5f, 0.9f});
    world.frames(1);
    EXPECT_EQ(of("Ball").hits, std::vector<std::string>{"enter Volume"});
    EXPECT_EQ(ball.position(), Vec3(10, -0.5f, 0.9f));
}

TEST_F(PhysicsFixture, ARemovedColliderIsNoLongerTouched) {
    SceneObject& floor = world.object("Floor");
    floor.remove(*floor.get<Collider>());
    world.frames(60);
    EXPECT_TRUE(of("Ball").hits.empty());
    // With its collider in place the floor would have held the ball near 0.
    EXPECT_LT(world.object("Ball").position().y, -1.0f);
}

TEST_F(PhysicsFixture, AVelocitySetByTheProgramLaunchesTheBall) {
    world.frames(60);
    auto& ball = world.object("Ball");
    ball.get<RigidBody>()->setVelocity({0, 5, 1});
    world.frames(3);
    // Two steps at a speed of 5 lift the ball by nearly 0.2, clear of the 0.05 allowed for a
    // resting ball.
    EXPECT_GT(ball.position().y, 0.05f);
    EXPECT_GT(ball.get<RigidBody>()->velocity().z, 0.9f);
}

TEST_F(PhysicsFixture, ABallMadeKinematicWhereItLiesDoesNotEnterItsVolumeAgain) {
    // The volume holds the floor's top, so the ball enters it on the way down and lies inside it.
    world.object("Volume").setPosition({0, -0.5f, 0});
    world.frames(120);
    EXPECT_EQ(of("Ball").hits, (std::vector<std::string>{"enter Volume", "hit Floor"}));
    // Changing the kind of body while it overlaps the volume must not count as a new entry, so
    // both lists are read again after 30 more frames.
    world.object("Ball").get<RigidBody>()->setKinematic(true);
    world.frames(30);
    EXPECT_EQ(of("Ball").hits, (std::vector<std::string>{"enter Volume", "hit Floor"}));
    const auto& heard = of("Volume").hits;
    // The volume overlaps the floor as well and may have heard it, so only the ball's entries are
    // counted.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "enter Ball"), 1);
}

}  // namespace
}  // namespace ch

namespace ch {
namespace {

// The steps a frame at the game delta's cap needs, with up to a step's time carried over from
// the frame before: what a frame may run, and no more.
constexpr int kStepsAtTheCap =
    static_cast<int>((Time::kMaxGameDelta + PhysicsSettings::kStep) / PhysicsSettings::kStep);

TEST(FixedSteps, FramesAtTheDeltasCapLoseNoTime) {
    FixedSteps steps;
    int total = 0;
    for (int frame = 0; frame < 300; ++frame) {
        const int n = steps.take(Time::kMaxGameDelta);
        EXPECT_LE(n, kStepsAtTheCap);
        total += n;
    }
    // 100 game seconds in steps of 0.02: all of them, but for what is still carried.
    EXPECT_NEAR(static_cast<float>(total) * PhysicsSettings::kStep + steps.carried(), 100.0f,
                0.01f);
}

TEST(FixedSteps, AStallRunsNoMoreThanAFrameAtTheCapNeedsAndDropsTheRest) {
    FixedSteps steps;
    EXPECT_EQ(steps.take(10.0f), kStepsAtTheCap);
    EXPECT_LE(steps.carried(), PhysicsSettings::kStep);
    // The next ordinary frame runs as if nothing had happened.
    EXPECT_LE(steps.take(1.0f / 60.0f), 1);
}

}  // namespace
}  // namespace ch
