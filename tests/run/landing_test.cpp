#include <gtest/gtest.h>

#include <set>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

struct Landings : ::testing::Test {
    test::RunWorld w;
    SceneObject* platform = nullptr;
    Landings() {
        w.start();
        platform = w.platformAt(5.0f);
    }
    float target() { return w.object(names::kTarget).position().z; }
    void land(int times = 1) {
        for (int i = 0; i < times; ++i) {
            w.player().onCollisionEnter(*platform);
        }
    }
};

TEST_F(Landings, EachMovesTheTargetOnLaunchesAHopAndPaysACrystal) {
    Player& p = w.player();
    ASSERT_NE(platform, nullptr);
    for (int i = 1; i <= 3; ++i) {
        land();
        EXPECT_EQ(target(), 5.0f + 5.0f * static_cast<float>(i));
        EXPECT_EQ(p.takeMoney, i);
        EXPECT_EQ(p.parts().moneyTxt->text, std::to_string(i));
        EXPECT_EQ(p.parts().fallingGround->playCount(), i);
    }
    // The landing puff only while the scene sets doubleJumpTime negative, and even with the
    // player's particle effects switched off.
    EXPECT_EQ(p.parts().particGround->playCount(), 0);
    write(w.store(), kEnabledParticles, 1);
    p.doubleJumpTime = -1;
    land();
    EXPECT_EQ(p.parts().particGround->playCount(), 1);
    EXPECT_EQ(p.parts().particGround->object().position(),
              platform->position() - Vec3(0, 0.513f, 0));
    EXPECT_EQ(p.parts().particGround->object().rotation(), platform->rotation());
}

TEST_F(Landings, TheCourseGrowsWhenTheTargetStandsExactlyOnTheThreshold) {
    CreatePlatform& g = w.generator();
    land(49);  // the target stands at 250
    EXPECT_EQ(target(), 250.0f);
    EXPECT_EQ(w.platforms(), 101);
    EXPECT_EQ(g.mesafe, 510);
    land();  // 255
    EXPECT_EQ(w.platforms(), 202);
    EXPECT_EQ(g.mesafe, 1015);
    EXPECT_EQ(g.tokenMesafe, 1015);
    std::set<float> zs;
    for (SceneObject* c : w.object(names::kColumn).children()) {
        if (c->compareTag("ground")) {
            zs.insert(c->position().z);
        }
    }
    EXPECT_EQ(zs.size(), 202u);
    EXPECT_EQ(*zs.rbegin(), 1010.0f);
    land(99);  // 750: nothing
    EXPECT_EQ(g.mesafe, 1015);
    land();  // 755: the next one
    EXPECT_EQ(g.mesafe, 1520);
}

// A double jump (steps of 10) or a marker off the steps of 5 passes the threshold without
// standing on it: the course grows all the same, and the next threshold lies 500 on.
TEST_F(Landings, TheCourseGrowsWhenTheTargetReachesOrPassesTheThreshold) {
    const struct {
        float from;
        int step;
        float landsAt;
    } cases[] = {{250.0f, 5, 255.0f}, {250.0f, 10, 260.0f}, {252.6f, 5, 258.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.landsAt);
        test::RunWorld fresh;
        fresh.start();
        Player& p = fresh.player();
        SceneObject& onto = *fresh.platformAt(5.0f);
        fresh.object(names::kTarget).setPosition({0, 0, c.from});
        p.mesafeArtis = c.step;
        p.onCollisionEnter(onto);
        EXPECT_EQ(fresh.object(names::kTarget).position().z, c.landsAt);
        EXPECT_EQ(fresh.generator().mesafe, 1015);
        EXPECT_EQ(fresh.platforms(), 202);
        // Past the threshold, but short of the next one: nothing more.
        fresh.object(names::kTarget).setPosition({0, 0, 740.0f});
        p.onCollisionEnter(onto);
        EXPECT_EQ(fresh.generator().mesafe, 1015);
        fresh.object(names::kTarget).setPosition({0, 0, 750.0f});
        p.onCollisionEnter(onto);
        EXPECT_EQ(fresh.generator().mesafe, 1520);
    }
}

TEST_F(Landings, AStretchLaidDuringADoubleJumpKeepsThePlatformStep) {
    Player& p = w.player();
    w.object(names::kTarget).setPosition({0, 0, 245});
    p.mesafeArtis = 10;
    land();
    EXPECT_EQ(w.generator().mesafe, 510 + 101 * 5);
    // A platform under every step of 5 from the first to the last, so the hops after the
    // double jump find one too.
    for (int z = 5; z <= 1010; z += 5) {
        ASSERT_NE(w.platformAt(static_cast<float>(z)), nullptr) << z;
    }
}

TEST_F(Landings, ThePaymentIsMadeOnceFromTheRunsOwnCount) {
    Player& p = w.player();
    write(w.store(), kCurrentMoney, 40.0f);
    land(3);
    // Whatever the label shows, the run's own count is what is paid.
    p.parts().moneyTxt->text = "three";
    w.restOnLossZone();
    EXPECT_EQ(read(w.store(), kCurrentMoney), 43.0f);
    EXPECT_TRUE(p.rb()->isKinematic());
    EXPECT_FALSE(p.takeMoneyLast);
    w.restOnLossZone();
    EXPECT_EQ(read(w.store(), kCurrentMoney), 43.0f);
}

TEST_F(Landings, ALossBeforeTheFirstLandingPaysNothing) {
    write(w.store(), kCurrentMoney, 7.0f);
    w.restOnLossZone();
    EXPECT_EQ(read(w.store(), kCurrentMoney), 7.0f);
    EXPECT_TRUE(w.player().rb()->isKinematic());
}

TEST_F(Landings, CrystalsEarnedAfterAResumeArePaidAtTheNextLoss) {
    Player& p = w.player();
    land(3);
    w.enterLossZone();
    w.restOnLossZone();
    EXPECT_EQ(read(w.store(), kCurrentMoney), 3.0f);
    w.resume();
    land(2);
    w.enterLossZone();
    w.restOnLossZone();
    EXPECT_EQ(read(w.store(), kCurrentMoney), 5.0f);
    EXPECT_EQ(p.takeMoney, 5);
    w.restOnLossZone();
    EXPECT_EQ(read(w.store(), kCurrentMoney), 5.0f);
    // Lost again with nothing new: nothing paid, the ball left as it is.
    w.resume();
    p.rb()->setKinematic(false);
    w.enterLossZone();
    w.restOnLossZone();
    EXPECT_EQ(read(w.store(), kCurrentMoney), 5.0f);
    EXPECT_FALSE(p.rb()->isKinematic());
}

}  // namespace
}  // namespace ch
