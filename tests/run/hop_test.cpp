#include <gtest/gtest.h>

#include <cmath>

#include "content/assets/GameAssets.h"
#include "game/SceneNames.h"
#include "game/run/Player.h"
#include "platform/Collider.h"
#include "platform/RigidBody.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// Where the ball first touches the platform it hops to.
struct LandingProbe : Behaviour {
    int hits = 0;
    Vec3 ballAt{0.0f};
    void onCollisionEnter(SceneObject& other) override {
        if (hits++ == 0) {
            ballAt = other.position();
        }
    }
};

// A ball with its controller, a target marker and one platform under the target.
struct HopFixture {
    Player* player = nullptr;
    SceneObject* ball = nullptr;
    SceneObject* target = nullptr;
    SceneObject* platform = nullptr;
    LandingProbe* probe = nullptr;
    test::TestWorld world{[this](int, Scene& scene) {
        ball = &scene.create(names::kBall);
        player = &ball->add<Player>();
        ball->add<RigidBody>();
        ball->add<Collider>(Collider::sphereShape(GameAssets::kBallRadius));
        target = &scene.create(names::kTarget);
        RunParts parts;
        parts.hedef = target;
        player->setParts(parts);
        platform = &scene.create("platform");
        platform->setTag("ground");
        // A top platform: its upper face 0.5 below the run's axis.
        platform->add<Collider>(Collider::boxShape({1.0f, 0.135f, 1.6f}));
        probe = &platform->add<LandingProbe>();
    }};
    HopFixture() { world.start(); }

    Vec3 hop(Vec3 from, Vec3 to, int angle) {
        ball->setPosition(from);
        target->setPosition(to);
        platform->setPosition({to.x, -0.635f, to.z});
        player->ballAngle = angle;
        player->JumpTowardPoint();
        for (int i = 0; i < 600 && probe->hits == 0; ++i) {
            world.frames(1);
        }
        EXPECT_EQ(probe->hits, 1);
        return probe->ballAt;
    }
};

TEST(Hop, LandsOnTheTarget) {
    const struct {
        Vec3 from, to;
        int angle;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 5}, 70},      // straight ahead
        {{1.5f, 0, 0}, {0, 0, 5}, 70},   // from the right
        {{-1.5f, 0, 0}, {0, 0, 5}, 70},  // from the left
        {{0, 0, 0}, {0, 0, 10}, 60},     // a double jump
        {{0, 1.5f, 20}, {0, 0, 25}, 70}  // from above, as after a jetpack flight
    };
    for (const auto& c : cases) {
        HopFixture f;
        const Vec3 landed = f.hop(c.from, c.to, c.angle);
        SCOPED_TRACE(testing::Message() << "from " << c.from.x << "," << c.from.y << "," << c.from.z
                                        << " to z " << c.to.z);
        // The ball touches the platform's top with its centre on the target.
        EXPECT_NEAR(landed.x, c.to.x, 0.1f);
        EXPECT_NEAR(landed.z, c.to.z, 0.15f);
        EXPECT_NEAR(landed.y, 0.0f, 0.2f);
    }
}

TEST(Hop, TurnsTowardTheTargetOnlyWhenItIsOffToTheSide) {
    const struct {
        float ballX;
        int sideways;  // sign of the sideways launch
    } cases[] = {{0.0f, 0}, {1.5f, -1}, {-1.5f, 1}};
    for (const auto& c : cases) {
        HopFixture f;
        f.ball->setPosition({c.ballX, 0, 0});
        f.player->JumpTowardPoint();
        const Vec3 v = f.player->rb()->velocity();
        if (c.sideways == 0) {
            EXPECT_EQ(v.x, 0.0f);
        } else {
            EXPECT_EQ(v.x > 0.0f ? 1 : -1, c.sideways);
        }
        // The launch keeps its elevation: vertical over horizontal speed is tan 70.
        EXPECT_NEAR(v.y / std::hypot(v.x, v.z), std::tan(70.0f * kDegToRad), 1e-4f);
    }
}

TEST(Hop, NoRealLaunchSpeedLeavesTheBodyAlone) {
    const struct {
        Vec3 ball, target;
    } cases[] = {
        {{0, -50, 0}, {0, 0, 5}},  // far below: d tan(70) + h < 0
        {{0, 0, 5}, {0, 0, 5}},    // standing on the target: 0 / 0
        {{0, -3, 5}, {0, 0, 5}},   // right below it
    };
    for (const auto& c : cases) {
        HopFixture f;
        f.ball->setPosition(c.ball);
        f.target->setPosition(c.target);
        f.player->rb()->setVelocity({0.0f, -1.0f, 0.5f});
        f.player->JumpTowardPoint();
        EXPECT_EQ(f.player->rb()->velocity(), Vec3(0.0f, -1.0f, 0.5f));
        f.world.frames(10);
        const Vec3 p = f.ball->position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // Right above the target the arc is a drop: no speed at all, and no NaN.
    HopFixture above;
    above.ball->setPosition({0, 2, 5});
    above.target->setPosition({0, 0, 5});
    above.player->JumpTowardPoint();
    EXPECT_EQ(above.player->rb()->velocity(), Vec3(0.0f));
}

}  // namespace
}  // namespace ch
