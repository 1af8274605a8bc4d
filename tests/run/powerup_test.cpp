/*
 * Puts the player through token pickups in a headless world and checks what each power-up does to
 * score ticks, jump values, the countdown bar and the ball's flight. The fixture stores the
 * power-up levels and starts the scene; a test then calls the trigger handler with a named token,
 * steps frames and reads the player's fields and scene parts. Durations are counted in engine
 * frames from the moment of pickup. Tests that measure score ticks must start the meter
 * themselves, because the fixture never begins a run.
 */
#include <gtest/gtest.h>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

struct PowerUps {
    test::RunWorld w;
    explicit PowerUps(int level = 0) {
        // Written before start(), so the scene never runs with other levels; all three power-ups
        // share the one level.
        write(w.store(), kCurrentX2Speed, level);
        write(w.store(), kCurrentDoubleJump, level);
        write(w.store(), kCurrentJetpack, level);
        w.start();
    }
    Player& p() { return w.player(); }
    // Goes straight to the trigger handler, so the pickup needs no physics contact and takes
    // effect between two frames.
    void pickUp(const char* name) { p().onTriggerEnter(w.token(name)); }
    void runMeter() { p().start(p().gameMeter()); }
    std::int64_t now() { return w.engine().gameFrames(); }
    // Frames from `since` until the countdown bar is hidden again.
    int barEndsAfter(std::int64_t since) {
        // The cap is far above the longest bar expected (26 seconds, at most 1640 frames), so a
        // bar that never hides fails the length check instead of hanging the test.
        for (int n = 0; n < 4000 && p().parts().destroySlider->activeSelf(); ++n) {
            w.frames(1);
        }
        // Counted from `since` and not from the loop's start, so frames the caller spent in
        // between, such as waiting for a tick, belong to the length.
        return static_cast<int>(now() - since);
    }
    // Points of the next score tick.
    float nextTick() {
        const float before = p().takeScore;
        // Gives up after 60 frames and then returns 0, which is what a meter that was never
        // started yields.
        for (int i = 0; i < 60 && p().takeScore == before; ++i) {
            w.frames(1);
        }
        return p().takeScore - before;
    }
    bool flying() { return p().parts().realJetpack->activeSelf(); }
    // Flies the jetpack out; then the ball is held where it came down, clear of the loss zone.
    void flyOut() {
        for (int i = 0; i < 3000 && flying(); ++i) {
            w.frames(1);
        }
        p().rb()->setKinematic(true);
    }
};

// Real seconds on the bar are 60 headless frames each; a step ends on a frame, so a little more.
void expectSeconds(int frames, float seconds) {
    // For 10 seconds the accepted range is 599 to 632 frames.
    EXPECT_GE(frames, static_cast<int>(seconds * 60.0f) - 1);
    EXPECT_LE(frames, static_cast<int>(seconds * 60.0f * 1.05f) + 2);
}

TEST(PowerUp, LengthsAndStrengthByLevel) {
    const struct {
        int level;
        int x2Seconds, doubleJumpSeconds;
        // From level 0 to level 8 the x2 bar gains 16 seconds, two a level on average; the double
        // jump gains 8 seconds and the jetpack tick 8 points, one a level.
        float jetpackTick;
    } cases[] = {{0, 10, 10, 4.0f}, {8, 26, 18, 12.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        {
            // Each power-up gets a world of its own, so no icon, bar or tick rate carries over
            // from the block before.
            PowerUps f(c.level);
            const auto picked = f.now();
            // Placed at a known spot, because the particle burst is expected to move to exactly
            // where the token was.
            SceneObject& token = f.w.token("x2Score(Clone)", {5.5f, -2.66f, 12.5f});
            f.p().onTriggerEnter(token);
            EXPECT_TRUE(token.destroyed());
            EXPECT_TRUE(f.w.world.logged("Şuan ki level: " + std::to_string(c.level)));
            EXPECT_EQ(f.p().parts().tokenPickup->playCount(), 1);
            EXPECT_EQ(f.p().parts().partic->playCount(), 1);
            EXPECT_EQ(f.p().parts().partic->object().position(), Vec3(5.5f, -2.66f, 12.5f));
            EXPECT_EQ(f.p().x2SpeedTime, c.x2Seconds);
            EXPECT_EQ(f.p().parts().sldr->maxValue(), static_cast<float>(c.x2Seconds));
            EXPECT_EQ(f.p().parts().sldr->value(), static_cast<float>(c.x2Seconds));
            EXPECT_TRUE(f.p().parts().x2speedIcon->activeSelf());
            // Started only after the pickup, so the very first tick is already doubled and none
            // has to be let pass.
            f.runMeter();
            EXPECT_EQ(f.nextTick(), 2.0f);
            expectSeconds(f.barEndsAfter(picked), static_cast<float>(c.x2Seconds));
            EXPECT_TRUE(f.w.world.logged("Süre Doldu."));
            EXPECT_FALSE(f.p().parts().x2speedIcon->activeSelf());
            // One tick is let pass after the bar ends, since it may have begun at the doubled
            // rate; the one after it must be plain.
            f.nextTick();
            EXPECT_EQ(f.nextTick(), 1.0f);
        }
        {
            PowerUps f(c.level);
            const auto picked = f.now();
            f.pickUp("DoubleJump(Clone)");
            EXPECT_EQ(f.p().doubleJumpTime, c.doubleJumpSeconds);
            EXPECT_EQ(f.p().ballAngle, 70);  // from the next frame on
            f.w.frames(1);
            EXPECT_EQ(f.p().ballAngle, 60);
            EXPECT_EQ(f.p().mesafeArtis, 10);
            // Every landing of the double jump pays 8.
            f.p().onCollisionEnter(*f.w.platformAt(5.0f));
            EXPECT_EQ(f.p().takeMoney, 8);
            expectSeconds(f.barEndsAfter(picked), static_cast<float>(c.doubleJumpSeconds));
            // The jump values are given two frames after the bar hides to fall back to 70 and 5.
            f.w.frames(2);
            EXPECT_EQ(f.p().ballAngle, 70);
            EXPECT_EQ(f.p().mesafeArtis, 5);
            f.p().onCollisionEnter(*f.w.platformAt(5.0f));
            // takeMoney is a running total: the ordinary landing adds 1 to the 8 already paid.
            EXPECT_EQ(f.p().takeMoney, 9);
        }
        {
            PowerUps f(c.level);
            f.runMeter();
            f.pickUp("Jetpack(Clone)");
            EXPECT_TRUE(f.p().rb()->isKinematic());
            EXPECT_TRUE(f.flying());
            // Let pass, so that the tick checked next lies wholly within the flight.
            f.nextTick();
            EXPECT_EQ(f.nextTick(), c.jetpackTick);
        }
    }
}

TEST(PowerUp, AJetpackFlightCruisesGlidesAndLandsTheBallBack) {
    PowerUps f;
    SceneObject& ball = f.w.object(names::kBall);
    const float markerBefore = f.w.object(names::kTarget).position().z;
    f.pickUp("Jetpack(Clone)");
    f.w.frames(1);
    EXPECT_FLOAT_EQ(ball.position().z, 0.2f);
    EXPECT_FALSE(f.p().parts().trails->activeSelf());
    EXPECT_EQ(f.p().parts().realJetpack->position(), ball.position() + Vec3(0, 0.48f, 0));
    // Starts at 1 for the frame already flown above, which took the ball to 0.2.
    int frames = 1;
    float markerInFlight = 0.0f;
    while (f.flying() && frames < 3000) {
        // Sampled before each step, so after the loop it holds the marker one frame before the
        // end. That is why the check below multiplies by frames - 1: a flight of 1000 frames would
        // leave 999 * 0.2 = 199.8.
        markerInFlight = f.w.object(names::kTarget).position().z;
        f.w.frames(1);
        ++frames;
    }
    EXPECT_TRUE(f.w.world.logged("geldik"));
    EXPECT_TRUE(f.w.world.logged("bitti"));
    // The platform nearest 199 ahead: the course's platforms stand 5 apart.
    EXPECT_TRUE(f.w.world.logged("200"));
    EXPECT_EQ(roundToInt(ball.position().z), 200);
    EXPECT_NEAR(ball.position().x, 0.0f, 0.1f);
    EXPECT_FALSE(f.p().rb()->isKinematic());
    EXPECT_TRUE(f.p().parts().trails->activeSelf());
    // The marker went 0.2 a frame all along the flight, and at its end it stands on the
    // platform the ball comes down on.
    EXPECT_NEAR(markerInFlight, markerBefore + 0.2f * static_cast<float>(frames - 1), 0.05f);
    EXPECT_EQ(f.w.object(names::kTarget).position(), Vec3(0.0f, 0.0f, 200.0f));
}

TEST(PowerUp, AJetpackFlightEndsOverThePlatformNearestItsReach) {
    const struct {
        float pickedAt, end;
    } cases[] = {{1.5f, 200.0f}, {3.6f, 205.0f}, {51.3f, 250.0f}, {248.5f, 450.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pickedAt);
        PowerUps f;
        SceneObject& ball = f.w.object(names::kBall);
        ball.setPosition({0.0f, 0.0f, c.pickedAt});
        f.pickUp("Jetpack(Clone)");
        // The end is already fixed at the pickup, before a frame is flown, and is empty again once
        // the flight is over.
        EXPECT_EQ(f.p().jetpackFlightEnd(), c.end);
        f.flyOut();
        EXPECT_EQ(roundToInt(ball.position().z), roundToInt(c.end));
        EXPECT_NE(f.w.platformAt(c.end), nullptr);
        EXPECT_EQ(f.w.object(names::kTarget).position().z, c.end);
        EXPECT_EQ(f.p().jetpackFlightEnd(), std::nullopt);
    }
}

TEST(PowerUp, TwoPickupsDrainTheBarTwiceAsFast) {
    PowerUps f;
    f.runMeter();
    f.pickUp("DoubleJump(Clone)");
    f.w.frames(120);
    const auto second = f.now();
    f.pickUp("x2Score(Clone)");
    // The second icon stands in the second slot; the bar starts again at the later length.
    EXPECT_EQ(f.p().parts().x2speedIcon->position(), f.p().parts().slot2->position());
    EXPECT_EQ(f.p().parts().sldr->value(), 10.0f);
    // A bar of 10 draining at double pace is gone in 5 seconds, 299 to 317 frames after the second
    // pickup.
    expectSeconds(f.barEndsAfter(second), 5.0f);
    // Both power-ups end together.
    f.w.frames(2);
    EXPECT_EQ(f.p().mesafeArtis, 5);
    EXPECT_FALSE(f.p().parts().doublejumpIcon->activeSelf());
    f.nextTick();
    EXPECT_EQ(f.nextTick(), 1.0f);
}

TEST(PowerUp, TwoX2PickupsQuadrupleTheTicks) {
    PowerUps f;
    f.runMeter();
    f.pickUp("x2Score(Clone)");
    f.pickUp("x2Score(Clone)");
    // No frames are stepped between starting the meter and the pickups, so the first tick already
    // shows one point doubled twice.
    EXPECT_EQ(f.nextTick(), 4.0f);
    // An icon once in the second slot stays there.
    f.barEndsAfter(f.now());
    f.pickUp("DoubleJump(Clone)");
    f.pickUp("x2Score(Clone)");
    EXPECT_EQ(f.p().parts().x2speedIcon->position(), f.p().parts().slot2->position());
    f.barEndsAfter(f.now());
    // Picked up alone after the bar has run out, the icon still goes to the second slot.
    f.pickUp("x2Score(Clone)");
    EXPECT_EQ(f.p().parts().x2speedIcon->position(), f.p().parts().slot2->position());
}

TEST(PowerUp, AJetpackFlightHoldsTheBarAndItsEndStartsItAgain) {
    PowerUps f;
    f.runMeter();
    f.pickUp("x2Score(Clone)");
    f.w.frames(60);
    f.pickUp("Jetpack(Clone)");
    f.w.frames(10);  // the step already waiting is the last one
    const float held = f.p().parts().sldr->value();
    // About one of the 10 seconds went by before the flight, and the waiting step may take a
    // little more.
    EXPECT_GT(held, 8.0f);
    f.w.frames(300);
    EXPECT_EQ(f.p().parts().sldr->value(), held);
    EXPECT_TRUE(f.p().parts().destroySlider->activeSelf());
    f.flyOut();
    EXPECT_EQ(f.p().parts().sldr->value(), held);
    f.w.frames(60);
    // The tolerance allows for the bar moving in steps, which need not line up with the 60 frames.
    EXPECT_NEAR(f.p().parts().sldr->value(), held - 1.0f, 0.15f);
    // Back to x2 speed's doubled ticks.
    f.nextTick();
    EXPECT_EQ(f.nextTick(), 2.0f);
}

TEST(PowerUp, AJetpackEndingInADoubledX2PeriodBringsBackTwoPointsATickNotFour) {
    PowerUps f;
    f.runMeter();
    f.pickUp("x2Score(Clone)");
    f.pickUp("x2Score(Clone)");
    f.pickUp("Jetpack(Clone)");
    f.flyOut();
    // Guards the check below: with the bar already gone, a plain tick would be right and the test
    // would prove nothing.
    ASSERT_TRUE(f.p().parts().destroySlider->activeSelf());  // the x2 period is not over
    f.nextTick();
    EXPECT_EQ(f.nextTick(), 2.0f);
}

TEST(PowerUp, AJetpackAloneEndsWithAnEmptyCountdown) {
    PowerUps f;
    f.runMeter();
    f.pickUp("Jetpack(Clone)");
    f.flyOut();
    // flyOut returns on the frame the jetpack disappears, so the message is not there yet and must
    // follow within ten frames.
    EXPECT_FALSE(f.w.world.logged("Süre Doldu."));
    f.w.frames(10);
    EXPECT_TRUE(f.w.world.logged("Süre Doldu."));
    f.nextTick();
    EXPECT_EQ(f.nextTick(), 1.0f);
}

TEST(PowerUp, ParticlesSwitchedOffSuppressOnlyTheBurst) {
    test::RunWorld w;
    // A stored 1 switches the particles off, whatever the key's name suggests. The world is built
    // by hand here because PowerUps starts its scene in the constructor, too early for this write.
    write(w.store(), kEnabledParticles, 1);
    w.start();
    w.player().onTriggerEnter(w.token("x2Score(Clone)"));
    EXPECT_EQ(w.player().parts().partic->playCount(), 0);
    EXPECT_EQ(w.player().parts().tokenPickup->playCount(), 1);
    EXPECT_TRUE(w.player().parts().x2speedIcon->activeSelf());
}

}  // namespace
}  // namespace ch
