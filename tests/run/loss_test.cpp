#include <gtest/gtest.h>

#include "game/progression/StoreKeys.h"
#include "platform/Time.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

struct Lost {
    test::RunWorld w;
    explicit Lost(SystemLanguage language = SystemLanguage::English, float best = 0.0f,
                  int particlesOff = 0)
        : w(language) {
        write(w.store(), kUserName, "tester");
        write(w.store(), kCurrentHighScore, best);
        write(w.store(), kEnabledParticles, particlesOff);
        w.start();
        w.beginRun();
        // Held still where it is, so nothing but the test ends the run.
        p().rb->setKinematic(true);
    }
    Player& p() { return w.player(); }
    bool offerInPlace() {
        return roundToInt(p().watchAdMenu->position().x) ==
               roundToInt(p().defaultPos->position().x);
    }
    // Runs frames until `done`; the number run.
    template <class F>
    int until(F done, int limit = 2000) {
        int n = 0;
        while (!done() && n < limit) {
            w.frames(1);
            ++n;
        }
        return n;
    }
};

TEST(Loss, StopsTheRunAndKeepsABeatenBestScore) {
    const struct {
        SystemLanguage language;
        float best, score;
        float storedAfter;
        int posts;
        const char* scoreText;
    } cases[] = {
        {SystemLanguage::English, 10.0f, 10.0f, 10.0f, 0, "SCORE: 10"},
        {SystemLanguage::English, 10.0f, 11.0f, 11.0f, 1, "SCORE: 11"},
        {SystemLanguage::Turkish, 0.0f, 57.0f, 57.0f, 1, "SKOR: 57"},
        {SystemLanguage::Other, 0.0f, 0.0f, 0.0f, 0, "SCORE: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scoreText);
        Lost f(c.language, c.best);
        f.p().takeScore = c.score;
        f.w.enterLossZone();
        EXPECT_EQ(read(f.w.store(), kCurrentHighScore), c.storedAfter);
        EXPECT_EQ(f.w.scorePosts("tester"), c.posts);
        EXPECT_EQ(f.w.engine().time().timeScale(), 1.0f);
        EXPECT_TRUE(f.p().losed);
        EXPECT_FALSE(f.w.column().canControl);
        EXPECT_EQ(f.p().loseScoreText->text, c.scoreText);
        // Lost before any landing: the crystal label's first text.
        EXPECT_EQ(f.p().loseTakedCrystal->text, "0");
        EXPECT_EQ(f.p().partic->playCount(), 1);
        EXPECT_EQ(f.p().partic->object().position(), f.w.object("Balls").position());
        // The meter and the ramp stopped with the loss.
        f.w.frames(120);
        EXPECT_EQ(f.p().takeScore, c.score);
    }
}

// Through the real physics: the ball falls between two platforms, enters the loss zone's volume,
// comes to rest on its core (made kinematic where it lies by the payment) and stays there.
TEST(Loss, ABallThatFallsIntoTheLossZoneLosesOnceAndIsPaidOnce) {
    Lost f;
    f.p().takeScore = 5.0f;
    f.p().takeMoney = 3;
    f.p().rb->setKinematic(false);
    f.p().object().setPosition({0.0f, 0.0f, 2.5f});
    f.until([&] { return f.p().losed; });
    ASSERT_TRUE(f.p().losed);
    f.w.frames(120);
    EXPECT_EQ(f.p().partic->playCount(), 1);
    EXPECT_EQ(f.w.scorePosts("tester"), 1);
    EXPECT_EQ(read(f.w.store(), kCurrentMoney), 3);
}

TEST(Loss, ParticlesSwitchedOffSuppressTheBurstOnly) {
    Lost f(SystemLanguage::English, 0.0f, 1);
    f.p().onCollisionEnter(*f.w.platformAt(5.0f));
    f.w.enterLossZone();
    EXPECT_EQ(f.p().partic->playCount(), 0);
    EXPECT_TRUE(f.p().losed);
    EXPECT_EQ(f.p().loseTakedCrystal->text, "1");
}

TEST(Loss, TheOfferLasts201FramesThenTheInfoMenuAndTheMenuScene) {
    Lost f;
    f.w.enterLossZone();
    const int toArrival = f.until([&] { return f.offerInPlace(); });
    EXPECT_GT(toArrival, 10);  // the menu glides in from its parking place
    EXPECT_EQ(roundToInt(f.p().watchAdMenu->position().x), 0);
    EXPECT_FLOAT_EQ(f.p().radialChamber->fillAmount(), 0.995f);
    // The arrival frame drained the first step.
    const int drain = 1 + f.until([&] { return f.p().infoSchema; });
    EXPECT_EQ(drain, 201);
    EXPECT_EQ(f.p().radialChamber->fillAmount(), 0.0f);
    EXPECT_FALSE(f.p().losed);
    EXPECT_EQ(roundToInt(f.p().losePanelGUI->position().x), 0);
    EXPECT_EQ(roundToInt(f.p().mainPanelGUI->position().x),
              roundToInt(f.p().hidePoint->position().x));

    const auto arrived = [&] { return roundToInt(f.p().infoMenu->position().x) == 0; };
    f.until(arrived);
    // Three game seconds: 180 frames at a time scale of 1.
    EXPECT_EQ(f.until([&] { return f.p().fadePanel->opacity() > 0.0f; }), 180);
    // Then 101 frames of fade from transparent, and the menu scene.
    EXPECT_EQ(1 + f.until([&] { return f.w.engine().sceneIndex() == 0; }), 101);
}

TEST(Loss, TheSkipButtonWorksOnceTheOfferMenuHasArrived) {
    Lost f;
    f.w.enterLossZone();
    f.w.frames(5);
    f.w.world.press("skipFinal1");
    f.w.frames(2);
    EXPECT_TRUE(f.p().losed);
    EXPECT_FALSE(f.p().infoSchema);
    f.until([&] { return f.offerInPlace(); });
    f.w.frames(30);
    const float fill = f.p().radialChamber->fillAmount();
    f.w.world.press("skipFinal1");
    f.w.frames(1);
    EXPECT_TRUE(f.p().infoSchema);
    EXPECT_FALSE(f.p().losed);
    // The ring stops where it was; the offer menu leaves.
    f.w.frames(30);
    EXPECT_EQ(f.p().radialChamber->fillAmount(), fill);
    EXPECT_LT(f.p().watchAdMenu->position().x, -100.0f);
}

TEST(Loss, ASecondLossAfterAResumeOffersWhatIsLeftOfTheRing) {
    Lost f;
    f.p().takeScore = 20.0f;
    f.w.enterLossZone();
    f.until([&] { return f.offerInPlace(); });
    f.w.frames(49);  // 50 steps of the ring with the arrival frame
    f.w.resume();
    EXPECT_FALSE(f.p().losed);
    EXPECT_TRUE(f.p().starting);
    EXPECT_EQ(f.w.engine().time().timeScale(), f.p().lastTimeScale);
    EXPECT_EQ(f.w.object("respawnPlatform").position(),
              Vec3(0.0f, -2.66f, f.w.object("Balls").position().z));
    // Back through the start panel and the tap.
    f.w.beginRun();
    f.p().rb->setKinematic(true);
    f.w.frames(60);
    EXPECT_GT(f.p().takeScore, 20.0f);
    f.w.enterLossZone();
    EXPECT_EQ(f.w.scorePosts("tester"), 2);
    f.until([&] { return f.offerInPlace(); });
    const int drain = 1 + f.until([&] { return f.p().infoSchema; });
    EXPECT_NEAR(drain, 151, 1);
}

}  // namespace
}  // namespace ch
