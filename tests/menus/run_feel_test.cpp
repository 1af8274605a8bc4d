// How the run answers the player: its music, a tick for every landing's crystals, the loss, the
// pause button (and the back key) and the pause while the window is away, and the offer's
// message when there is no video.
#include <gtest/gtest.h>

#include <set>

#include "engine/Engine.h"
#include "engine/ui/PauseScreen.h"
#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "game/run/RunView.h"
#include "game/settings/SoundLevels.h"
#include "game/settings/Vibration.h"
#include "platform/Button.h"
#include "platform/PanelGroup.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

TEST(RunFeel, TheRunHasItsMusicATickForEveryLandingAndTheLoss) {
    test::RunWorld w;
    w.start();
    auto& audio = w.world.audio();
    ASSERT_TRUE(audio.music);
    EXPECT_EQ(audio.music->name, "runMusic");
    w.beginRun();
    SceneObject* platform = w.platformAt(5.0f);
    ASSERT_NE(platform, nullptr);
    for (int i = 1; i <= 3; ++i) {
        w.player().onCollisionEnter(*platform);
        EXPECT_EQ(audio.count("crystal"), i);
    }
    EXPECT_EQ(audio.count("loss"), 0);
    w.enterLossZone();
    EXPECT_EQ(audio.count("loss"), 1);
    // A lost run is final: a platform brushed on the way down ticks nothing.
    w.player().onCollisionEnter(*platform);
    EXPECT_EQ(audio.count("crystal"), 3);
}

TEST(RunFeel, ThePauseButtonAndTheBackKeyHoldTheRunUntilItCountsBackIn) {
    test::RunWorld w;
    w.start();
    w.beginRun();
    w.frames(30);
    Engine& engine = w.engine();
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "pause button");
        if (byKey) {
            engine.back();
        } else {
            w.world.press(names::kPause);
        }
        w.frames(1);
        ASSERT_TRUE(engine.covered());
        const Vec3 ball = w.object(names::kBall).position();
        const float score = w.player().takeScore;
        w.frames(300);  // five seconds: nothing of the run moves
        EXPECT_EQ(w.object(names::kBall).position(), ball);
        EXPECT_EQ(w.player().takeScore, score);
        engine.back();  // resumes, after the count
        w.frames(1);
        EXPECT_EQ(engine.pauseScreen().state(), PauseScreen::State::Counting);
        w.frames(120);
        EXPECT_FALSE(engine.covered());
        w.frames(2);
        EXPECT_NE(w.object(names::kBall).position(), ball);
    }
    // The window going away pauses the run too; back, it counts in.
    engine.holdBegan();
    EXPECT_TRUE(engine.covered());
    engine.holdEnded();
    EXPECT_EQ(engine.pauseScreen().countShown(), 3);
}

TEST(RunFeel, AFinishedRunOrAWaitingStartPanelIsNotPausedByTheKeyOrTheWindow) {
    test::RunWorld w;
    w.start();
    Engine& engine = w.engine();
    // The start panel waits for its tap: neither the window's holds nor the back key put a
    // count over TAP TO START.
    w.waitForStartPanel();
    engine.holdBegan();
    engine.holdEnded();
    EXPECT_FALSE(engine.covered());
    engine.back();
    w.frames(1);
    EXPECT_FALSE(engine.covered());

    w.beginRun();
    w.frames(30);
    w.enterLossZone();
    // From the offer through the final card to the closing fade, nothing pauses it.
    std::set<RunPhase> seen;
    for (int step = 0; step < 3000 && engine.sceneIndex() == 1; step += 10) {
        seen.insert(w.player().phase());
        engine.back();
        w.world.press(names::kPause);
        engine.holdBegan();
        engine.holdEnded();
        w.frames(1);
        ASSERT_FALSE(engine.covered()) << runPhaseName(w.player().phase());
        w.frames(9);
    }
    EXPECT_EQ(seen, (std::set<RunPhase>{RunPhase::Offered, RunPhase::Lost, RunPhase::Over}));
}

TEST(RunFeel, MenuOnThePauseScreenLeavesTheRunWithItsCrystalsAndItsBest) {
    test::RunWorld w;
    write(w.store(), kCurrentMoney, 10.0f);
    w.start();
    w.beginRun();
    // Landings pay nothing until the run ends.
    SceneObject* platform = w.platformAt(5.0f);
    ASSERT_NE(platform, nullptr);
    for (int i = 0; i < 3; ++i) {
        w.player().onCollisionEnter(*platform);
    }
    w.frames(30);
    Engine& engine = w.engine();
    ASSERT_EQ(w.player().phase(), RunPhase::Running);
    const std::int32_t earned = w.player().takeMoney;
    const float score = w.player().takeScore;
    ASSERT_EQ(earned, 3);
    ASSERT_GT(score, 0.0f);
    w.world.press(names::kPause);
    w.frames(1);
    ASSERT_TRUE(engine.covered());
    EXPECT_TRUE(engine.pauseScreen().offersMenu());
    const std::int64_t before = engine.gameFrames();
    engine.pushPointer({PointerEvent::Kind::Down, 0, engine.pauseScreen().menuCenter()});
    engine.pushPointer({PointerEvent::Kind::Up, 0, engine.pauseScreen().menuCenter()});
    w.frames(1);
    // The menu came in that very frame: nothing more of the run ran.
    EXPECT_EQ(engine.sceneIndex(), 0);
    EXPECT_EQ(engine.gameFrames(), before);
    EXPECT_FALSE(engine.covered());
    EXPECT_FALSE(engine.pauseScreen().offersMenu());
    EXPECT_EQ(read(w.store(), kCurrentMoney), 10.0f + static_cast<float>(earned));
    EXPECT_EQ(read(w.store(), kCurrentHighScore), score);
}

TEST(RunFeel, ALandingAPickupAndTheLossPulseTheMotorUnlessVibrationIsOff) {
    for (int off : {0, 1}) {
        SCOPED_TRACE(off);
        test::RunWorld w;
        if (off != 0) {
            write(w.store(), kVibrationOff, 1);
        }
        w.start();
        w.beginRun();
        auto& pulses = w.world.haptics().pulses;
        pulses.clear();
        SceneObject* platform = w.platformAt(5.0f);
        ASSERT_NE(platform, nullptr);
        w.player().onCollisionEnter(*platform);
        w.player().onTriggerEnter(w.token("x2Score(Clone)"));
        w.enterLossZone();
        // A lost run lands nothing: no pulse for the platform brushed on the way down.
        w.player().onCollisionEnter(*platform);
        const std::vector<int> expected = {static_cast<int>(Pulse::Landing),
                                           static_cast<int>(Pulse::Pickup),
                                           static_cast<int>(Pulse::Loss)};
        EXPECT_EQ(pulses, off != 0 ? std::vector<int>{} : expected);
    }
}

TEST(RunFeel, TheOfferSaysWhenThereIsNoVideo) {
    test::RunWorld w;
    w.start();
    w.beginRun();
    w.enterLossZone();
    w.frames(120);  // the offer has slid in
    auto opacity = [&] { return w.object("noVideo").get<PanelGroup>()->opacity(); };
    EXPECT_EQ(opacity(), 0.0f);
    w.world.press(names::kWatchAd);
    w.frames(1);
    EXPECT_EQ(opacity(), 1.0f);
    EXPECT_EQ(w.object("noVideoTxt").get<Label>()->text, "No video right now");
    EXPECT_TRUE(w.object(names::kWatchAd).get<Button>()->interactable());
}

TEST(RunFeel, SettingsOnThePauseScreenChangeWhatARunMayChangeStoredAndAtOnce) {
    test::RunWorld w;
    w.start();
    w.beginRun();
    w.frames(30);
    Engine& engine = w.engine();
    ASSERT_EQ(w.player().phase(), RunPhase::Running);
    w.world.press(names::kPause);
    w.frames(1);
    const PauseScreen& screen = engine.pauseScreen();
    ASSERT_TRUE(screen.offersSettings());
    ASSERT_TRUE(screen.offersMenu());
    auto tap = [&](Vec2 at) {
        engine.pushPointer({PointerEvent::Kind::Down, 0, at});
        engine.pushPointer({PointerEvent::Kind::Up, 0, at});
        w.frames(1);
    };
    auto caption = [&](int row) {
        OverlayDraw draw;
        screen.draw(draw);
        const Vec2 at = PauseScreen::settingRowCenter(row);
        for (const auto& t : draw.texts) {
            if (t.center == at) {
                return t.text;
            }
        }
        return std::string();
    };
    const std::int64_t before = engine.gameFrames();
    tap(screen.settingsCenter());
    ASSERT_TRUE(screen.settingsShown());
    EXPECT_EQ(caption(0), "LANGUAGE: ENGLISH");
    EXPECT_EQ(caption(1), "VIBRATION: ON");
    EXPECT_EQ(caption(2), "SOUND: 100%");
    EXPECT_EQ(caption(3), "MUSIC: 100%");

    tap(PauseScreen::settingRowCenter(0));
    EXPECT_EQ(read(w.store(), kLanguage), "tr");
    EXPECT_EQ(engine.language(), SystemLanguage::Turkish);
    EXPECT_EQ(caption(0), "DİL: TÜRKÇE");
    tap(PauseScreen::settingRowCenter(1));
    EXPECT_EQ(read(w.store(), kVibrationOff), 1);
    EXPECT_EQ(caption(1), "TİTREŞİM: KAPALI");
    // The sound steps down from full to half to silent, and back up to full.
    const float levels[] = {0.5f, 0.0f, 1.0f};
    for (const float level : levels) {
        tap(PauseScreen::settingRowCenter(2));
        EXPECT_EQ(storedLevel(w.store(), kSoundAttenuation), level);
        EXPECT_EQ(w.world.audio().effectsLevel, level);
    }
    tap(PauseScreen::settingRowCenter(3));
    EXPECT_EQ(w.world.audio().musicLevel, 0.5f);
    EXPECT_EQ(caption(3), "MÜZİK: %50");
    // The run stood still meanwhile and goes on from the panel after its count.
    tap(PauseScreen::kSettingsBackCenter);
    tap(PauseScreen::kResumeCenter);
    EXPECT_EQ(engine.gameFrames(), before);
    for (int i = 0; i < 200 && engine.covered(); ++i) {
        w.frames(1);
    }
    w.frames(1);
    EXPECT_EQ(engine.gameFrames(), before + 1);
    EXPECT_EQ(w.player().phase(), RunPhase::Running);
}

}  // namespace
}  // namespace ch
