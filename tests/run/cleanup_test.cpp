#include <gtest/gtest.h>

#include "game/SceneNames.h"
#include "game/course/CreatePlatform.h"
#include "platform/Collider.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

// The ball carried forward along the run, as a long run would, with the column turning.
void carry(test::RunWorld& w, float toZ) {
    SceneObject& ball = w.object(names::kBall);
    SceneObject& column = w.object(names::kColumn);
    while (ball.position().z < toZ) {
        ball.setPosition(ball.position() + Vec3(0.0f, 0.0f, 0.5f));
        column.rotateAround(column.position(), {0.0f, 0.0f, 1.0f}, 7.0f);
        w.frames(1);
    }
}

TEST(CleanUp, PassedPlatformsLeaveAndTheOnesAheadStay) {
    test::RunWorld w;
    w.start();
    w.player().rb()->setKinematic(true);
    // The respawn platform as a resumed run leaves it, under the ball.
    SceneObject& respawn = w.object(names::kRespawnPlatform);
    respawn.setPosition({0.0f, -2.66f, 10.0f});
    // Two tokens never picked up: one the ball will leave behind, one still ahead.
    auto& generator = *w.object(names::kCourse).get<CreatePlatform>();
    generator.rotatingToken = 3;
    for (int z : {20, 200}) {
        generator.tokenMesafe = z;
        generator.CreateTokens();
    }
    carry(w, 120.0f);
    int tokens = 0;
    for (SceneObject* c : w.object(names::kColumn).children()) {
        if (c->compareTag("token") && !c->destroyed()) {
            EXPECT_GT(c->position().z, 100.0f);
            ++tokens;
        }
    }
    EXPECT_GE(tokens, 1);
    const float ballZ = w.object(names::kBall).position().z;
    int ahead = 0;
    for (SceneObject* c : w.object(names::kColumn).children()) {
        if (!c->compareTag("ground")) {
            continue;
        }
        const float z = c->position().z;
        // Gone once 7 behind the ball; everything from just behind it on is whole.
        EXPECT_GT(z, ballZ - 7.5f);
        if (z > ballZ - 1.0f) {
            EXPECT_NE(c->get<Collider>(), nullptr) << z;
            ++ahead;
        }
    }
    EXPECT_EQ(ahead, 78);  // 120 to 505
    EXPECT_LE(w.platforms(), 80);
    // The respawn platform only lost its collider: it stays for the next resume.
    EXPECT_EQ(w.world.scene().find(names::kRespawnPlatform), &respawn);
    EXPECT_EQ(respawn.get<Collider>(), nullptr);
}

}  // namespace
}  // namespace ch
