#include <gtest/gtest.h>

#include <cmath>

#include "game/SceneNames.h"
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
        p().rb()->setKinematic(true);
    }
    Player& p() { return w.player(); }
    bool offerInPlace() {
        return roundToInt(p().parts().watchAdMenu->position().x) ==
               roundToInt(p().parts().defaultPos->position().x);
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
        bool newBest;  // the final card's mark
    } cases[] = {
        {SystemLanguage::English, 10.0f, 10.0f, 10.0f, 0, "SCORE: 10", false},
        {SystemLanguage::English, 10.0f, 11.0f, 11.0f, 1, "SCORE: 11", true},
        {SystemLanguage::Turkish, 0.0f, 57.0f, 57.0f, 1, "SKOR: 57", true},
        {SystemLanguage::Other, 0.0f, 0.0f, 0.0f, 0, "SCORE: 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scoreText);
        Lost f(c.language, c.best);
        f.p().takeScore = c.score;
        f.w.enterLossZone();
        EXPECT_EQ(read(f.w.store(), kCurrentHighScore), c.storedAfter);
        EXPECT_EQ(f.w.scorePosts("tester"), c.posts);
        EXPECT_EQ(f.w.engine().time().timeScale(), 1.0f);
        EXPECT_TRUE(f.p().losed());
        EXPECT_FALSE(f.w.column().canControl);
        EXPECT_EQ(f.p().parts().loseScoreText->text, c.scoreText);
        // Lost before any landing: the crystal label's first text.
        EXPECT_EQ(f.p().parts().loseTakedCrystal->text, "0");
        EXPECT_EQ(f.p().parts().partic->playCount(), 1);
        EXPECT_EQ(f.p().parts().partic->object().position(), f.w.object(names::kBall).position());
        EXPECT_EQ(f.p().parts().newBestMark->activeSelf(), c.newBest);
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
    f.p().rb()->setKinematic(false);
    f.p().object().setPosition({0.0f, 0.0f, 2.5f});
    f.until([&] { return f.p().losed(); });
    ASSERT_TRUE(f.p().losed());
    f.w.frames(120);
    EXPECT_EQ(f.p().parts().partic->playCount(), 1);
    EXPECT_EQ(f.w.scorePosts("tester"), 1);
    EXPECT_EQ(read(f.w.store(), kCurrentMoney), 3);
}

TEST(Loss, ParticlesSwitchedOffSuppressTheBurstOnly) {
    Lost f(SystemLanguage::English, 0.0f, 1);
    f.p().onCollisionEnter(*f.w.platformAt(5.0f));
    f.w.enterLossZone();
    EXPECT_EQ(f.p().parts().partic->playCount(), 0);
    EXPECT_TRUE(f.p().losed());
    EXPECT_EQ(f.p().parts().loseTakedCrystal->text, "1");
}

// Once lost, the run is final through the offer, the info menu and the closing fade: no
// contact lands, pays, picks up or loses again, until a second chance resumes the run.
TEST(Loss, ALostRunIsFinalUntilASecondChance) {
    enum class Phase { Offer, Info, ClosingFade };
    for (Phase phase : {Phase::Offer, Phase::Info, Phase::ClosingFade}) {
        SCOPED_TRACE(static_cast<int>(phase));
        Lost f;
        Player& p = f.p();
        SceneObject& platform = *f.w.platformAt(10.0f);
        p.onCollisionEnter(platform);
        p.takeScore = 30.0f;
        f.w.enterLossZone();
        if (phase != Phase::Offer) {
            p.skipFinal1();
            f.until([&] { return roundToInt(p.parts().infoMenu->position().x) == 0; });
        }
        if (phase == Phase::ClosingFade) {
            f.until([&] { return p.parts().fadePanel->opacity() > 0.0f; });
        }
        const Vec3 marker = p.parts().hedef->position();
        const int hops = p.parts().fallingGround->playCount();
        const int bursts = p.parts().partic->playCount();
        const float ring = p.parts().radialChamber->fillAmount();
        p.rb()->setKinematic(false);
        p.rb()->setVelocity({0.0f, -1.0f, 0.0f});

        p.onCollisionEnter(platform);
        for (const char* kind : {"x2Score(Clone)", "DoubleJump(Clone)", "Jetpack(Clone)"}) {
            SceneObject& token = f.w.token(kind);
            p.onTriggerEnter(token);
            EXPECT_FALSE(token.destroyed()) << kind;
        }
        f.w.enterLossZone();

        EXPECT_EQ(p.parts().hedef->position(), marker);
        EXPECT_EQ(p.parts().fallingGround->playCount(), hops);
        EXPECT_EQ(p.rb()->velocity(), Vec3(0.0f, -1.0f, 0.0f));
        EXPECT_FALSE(p.rb()->isKinematic());
        EXPECT_EQ(p.takeMoney, 1);
        EXPECT_EQ(p.parts().moneyTxt->text, "1");
        EXPECT_EQ(p.parts().loseTakedCrystal->text, "1");
        EXPECT_EQ(p.parts().tokenPickup->playCount(), 0);
        EXPECT_FALSE(p.parts().destroySlider->activeSelf());
        EXPECT_FALSE(p.parts().realJetpack->activeSelf());
        // Not lost a second time: no burst, no post, the ring and the phase go on.
        EXPECT_EQ(p.parts().partic->playCount(), bursts);
        EXPECT_EQ(f.w.scorePosts("tester"), 1);
        EXPECT_EQ(p.losed(), phase == Phase::Offer);
        EXPECT_EQ(p.parts().radialChamber->fillAmount(), ring);
        f.w.frames(60);
        EXPECT_EQ(p.takeScore, 30.0f);
        // The ball's resting on the loss zone still pays what the run had.
        f.w.restOnLossZone();
        EXPECT_EQ(read(f.w.store(), kCurrentMoney), 1.0f);

        // A second chance makes the run live again.
        f.w.resume();
        EXPECT_FALSE(p.runLost());
        p.onCollisionEnter(platform);
        EXPECT_EQ(p.takeMoney, 2);
        EXPECT_EQ(p.parts().hedef->position().z, marker.z + 10.0f);
    }
}

// Through the real physics: a ball falling from the loss onto a platform rests on it, and that
// is no landing.
TEST(Loss, AFallingLostBallThatMeetsAPlatformDoesNotLand) {
    Lost f;
    Player& p = f.p();
    f.w.enterLossZone();
    SceneObject* top = nullptr;
    for (float z = 10.0f; z < 500.0f && top == nullptr; z += 5.0f) {
        SceneObject* at = f.w.platformAt(z);
        if (at != nullptr && std::abs(at->position().y - -0.635f) < 1e-3f) {
            top = at;
        }
    }
    ASSERT_NE(top, nullptr);
    const Vec3 marker = p.parts().hedef->position();
    p.object().setPosition({0.0f, 0.6f, top->position().z});
    p.rb()->setVelocity(Vec3(0.0f));
    p.rb()->setKinematic(false);
    f.w.frames(30);
    EXPECT_NEAR(p.object().position().y, 0.0f, 0.05f);  // it came to rest on the platform
    EXPECT_EQ(p.parts().hedef->position(), marker);
    EXPECT_EQ(p.takeMoney, 0);
    EXPECT_EQ(p.parts().fallingGround->playCount(), 1);  // the first hop only
}

// "NEW BEST" is about the best the run started with: a run resumed after beating it and lost
// again still shows it, though the first loss stored its score as the best.
TEST(Loss, ABestBeatenBeforeAResumeIsStillNewAtTheSecondLoss) {
    Lost f(SystemLanguage::English, 10.0f);
    f.p().takeScore = 11.0f;
    f.w.enterLossZone();
    f.w.resume();
    f.w.beginRun();
    f.p().rb()->setKinematic(true);
    f.w.enterLossZone();
    EXPECT_EQ(read(f.w.store(), kCurrentHighScore), 11.0f);
    EXPECT_TRUE(f.p().parts().newBestMark->activeSelf());
}

// The final card's PLAY AGAIN: the closing fade starts at once, from transparent, and ends in a
// new run instead of the menu; pressed while the fade toward the menu runs, the fade goes on
// from where it is. Before the final card it does nothing.
TEST(Loss, PlayAgainOnTheFinalCardStartsANewRunThroughTheClosingFade) {
    enum class When { DuringTheOffer, OnTheFinalCard, DuringTheFadeToTheMenu };
    for (When when : {When::DuringTheOffer, When::OnTheFinalCard, When::DuringTheFadeToTheMenu}) {
        SCOPED_TRACE(static_cast<int>(when));
        Lost f;
        f.p().onCollisionEnter(*f.w.platformAt(10.0f));
        f.p().takeScore = 9.0f;
        f.w.enterLossZone();
        f.w.restOnLossZone();
        if (when == When::DuringTheOffer) {
            f.until([&] { return f.offerInPlace(); });
            f.w.world.press(names::kPlayAgain);
            f.w.frames(2);
            EXPECT_TRUE(f.p().losed());
            EXPECT_EQ(f.p().parts().fadePanel->opacity(), 0.0f);
            continue;
        }
        f.w.world.press(names::kSkip);
        f.until([&] { return f.offerInPlace(); });
        f.w.world.press(names::kSkip);
        f.until([&] { return roundToInt(f.p().parts().infoMenu->position().x) == 0; });
        float opacity = 0.0f;
        if (when == When::DuringTheFadeToTheMenu) {
            f.until([&] { return f.p().parts().fadePanel->opacity() >= 0.3f; });
            opacity = f.p().parts().fadePanel->opacity();
        } else {
            EXPECT_EQ(f.p().parts().fadePanel->opacity(), 0.0f);
        }
        f.w.world.press(names::kPlayAgain);
        // The fade's frames left, at 0.01 a frame, and then the run scene anew. The new run is
        // told by its ball waiting for the first tap (the lost one stopped waiting long ago): the
        // new ball may well be made where the old one was, so its address tells nothing.
        ASSERT_FALSE(f.p().starting());
        const int left = static_cast<int>(std::ceil((1.0f - opacity) / 0.01f - 1e-3f));
        const int frames = f.until([&] { return f.p().starting(); });
        EXPECT_NEAR(frames, left, 1);
        EXPECT_EQ(f.w.engine().sceneIndex(), 1);
        EXPECT_EQ(f.p().takeScore, 0.0f);
        EXPECT_EQ(f.p().takeMoney, 0);
        EXPECT_EQ(read(f.w.store(), kCurrentMoney), 1.0f);
        EXPECT_EQ(read(f.w.store(), kCurrentHighScore), 9.0f);
        // And the new run's own closing fade leads to the menu again.
        f.w.beginRun();
        f.p().rb()->setKinematic(true);
        f.w.enterLossZone();
        f.p().skipFinal1();
        f.until([&] { return f.w.engine().sceneIndex() == 0; });
        EXPECT_EQ(f.w.engine().sceneIndex(), 0);
    }
}

TEST(Loss, TheOfferLasts201FramesThenTheInfoMenuAndTheMenuScene) {
    Lost f;
    f.w.enterLossZone();
    const int toArrival = f.until([&] { return f.offerInPlace(); });
    EXPECT_GT(toArrival, 10);  // the menu glides in from its parking place
    EXPECT_EQ(roundToInt(f.p().parts().watchAdMenu->position().x), 0);
    EXPECT_FLOAT_EQ(f.p().parts().radialChamber->fillAmount(), 0.995f);
    // The arrival frame drained the first step.
    const int drain = 1 + f.until([&] { return f.p().infoSchema(); });
    EXPECT_EQ(drain, 201);
    EXPECT_EQ(f.p().parts().radialChamber->fillAmount(), 0.0f);
    EXPECT_FALSE(f.p().losed());
    EXPECT_EQ(roundToInt(f.p().parts().losePanelGUI->position().x), 0);
    EXPECT_EQ(roundToInt(f.p().parts().mainPanelGUI->position().x),
              roundToInt(f.p().parts().hidePoint->position().x));

    const auto arrived = [&] { return roundToInt(f.p().parts().infoMenu->position().x) == 0; };
    f.until(arrived);
    // Three game seconds: 180 frames at a time scale of 1.
    EXPECT_EQ(f.until([&] { return f.p().parts().fadePanel->opacity() > 0.0f; }), 180);
    // Then 101 frames of fade from transparent, and the menu scene.
    EXPECT_EQ(1 + f.until([&] { return f.w.engine().sceneIndex() == 0; }), 101);
}

TEST(Loss, TheSkipButtonWorksOnceTheOfferMenuHasArrived) {
    Lost f;
    f.w.enterLossZone();
    f.w.frames(5);
    f.w.world.press(names::kSkip);
    f.w.frames(2);
    EXPECT_TRUE(f.p().losed());
    EXPECT_FALSE(f.p().infoSchema());
    f.until([&] { return f.offerInPlace(); });
    f.w.frames(30);
    const float fill = f.p().parts().radialChamber->fillAmount();
    f.w.world.press(names::kSkip);
    f.w.frames(1);
    EXPECT_TRUE(f.p().infoSchema());
    EXPECT_FALSE(f.p().losed());
    // The ring stops where it was; the offer menu leaves.
    f.w.frames(30);
    EXPECT_EQ(f.p().parts().radialChamber->fillAmount(), fill);
    EXPECT_LT(f.p().parts().watchAdMenu->position().x, -100.0f);
}

TEST(Loss, ASecondLossAfterAResumeOffersWhatIsLeftOfTheRing) {
    Lost f;
    f.p().takeScore = 20.0f;
    f.w.enterLossZone();
    f.until([&] { return f.offerInPlace(); });
    f.w.frames(49);  // 50 steps of the ring with the arrival frame
    f.w.resume();
    EXPECT_FALSE(f.p().losed());
    EXPECT_TRUE(f.p().starting());
    EXPECT_EQ(f.w.engine().time().timeScale(), f.p().lastTimeScale);
    EXPECT_EQ(f.w.object(names::kRespawnPlatform).position(),
              Vec3(0.0f, -2.66f, f.w.object(names::kBall).position().z));
    // Back through the start panel and the tap.
    f.w.beginRun();
    f.p().rb()->setKinematic(true);
    f.w.frames(60);
    EXPECT_GT(f.p().takeScore, 20.0f);
    f.w.enterLossZone();
    EXPECT_EQ(f.w.scorePosts("tester"), 2);
    f.until([&] { return f.offerInPlace(); });
    const int drain = 1 + f.until([&] { return f.p().infoSchema(); });
    EXPECT_NEAR(drain, 151, 1);
}

}  // namespace
}  // namespace ch
