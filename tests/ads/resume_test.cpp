#include <gtest/gtest.h>

#include "engine/ads/LocalAdService.h"
#include "game/SceneNames.h"
#include "game/run/Player.h"
#include "platform/Image.h"
#include "platform/PanelGroup.h"
#include "platform/Time.h"
#include "support/GameScene.h"

namespace ch {
namespace {

constexpr int kRun = 1;

// A run of the game, started with a tap and lost the usual way: nobody turns the column, so the
// ball misses the second platform and drops into the loss zone.
struct LostRun : test::GameScene {
    explicit LostRun(std::optional<AdOutcome> outcome = AdOutcome::Watch)
        : GameScene(SystemLanguage::English, std::make_unique<LocalAdService>(settings(outcome))) {
        world.start(kRun);
        until([this] { return player().parts().startPanel->opacity() == 1.0f; });
        tap();
        until([this] { return player().losed(); });
        EXPECT_FALSE(player().starting());
    }
    static LocalAdSettings settings(std::optional<AdOutcome> outcome) {
        LocalAdSettings s;
        s.loadSeconds = 0.05f;
        s.videoSeconds = 0.5f;
        s.automatic = outcome;
        return s;
    }

    Player& player() { return *world.object(names::kBall).get<Player>(); }
    // A finger down and, a frame later, up again.
    void tap() {
        world.engine().pushPointer({PointerEvent::Kind::Down, 0, {0.0f, -560.0f}});
        world.frames(1);
        world.engine().pushPointer({PointerEvent::Kind::Up, 0, {0.0f, -560.0f}});
    }
    float ring() { return player().parts().radialChamber->fillAmount(); }
    float fade() { return player().parts().fadePanel->opacity(); }
    // Frames (at most `limit`) until `done` holds.
    template <class F>
    void until(F done, int limit = 2000) {
        for (int i = 0; i < limit && !done(); ++i) {
            world.frames(1);
        }
        ASSERT_TRUE(done());
    }
    void watch() {
        press(names::kWatchAd);
        ASSERT_TRUE(world.engine().covered());
        until([this] { return !world.engine().covered(); });
    }
};

TEST(RunReward, AWatchedVideoResumesTheRunFromTheMarker) {
    LostRun run;
    // The example: the marker stands at z 40 when the run is lost, after two rises of the ramp.
    run.player().parts().hedef->setPosition({0.0f, 0.0f, 40.0f});
    run.player().lastTimeScale = 1.6f;
    // Power-ups running at the loss: the loss stopped their tasks but kept what they set.
    run.player().ballAngle = 60;
    run.player().mesafeArtis = 10;
    run.until([&] { return run.ring() < 1.0f; });  // the offer is on screen and counting
    run.watch();

    Player& p = run.player();
    EXPECT_EQ(run.at(names::kBall), Vec3(0.0f, 0.0f, 40.0f));
    EXPECT_EQ(p.parts().hedef->position(), Vec3(0.0f, 0.0f, 45.0f));
    EXPECT_EQ(run.at(names::kRespawnPlatform), Vec3(0.0f, -2.66f, 40.0f));
    EXPECT_EQ(run.world.game().time().timeScale(), 1.6f);
    EXPECT_EQ(p.ballAngle, 60);
    EXPECT_EQ(p.mesafeArtis, 10);
    for (SceneObject* parked :
         {p.parts().losePanelGUI, p.parts().watchAdMenu, p.parts().infoMenu}) {
        EXPECT_EQ(parked->position(), p.parts().losePanelLoc->position()) << parked->name();
    }
    EXPECT_TRUE(p.parts().startPanelGUI->activeSelf());
    EXPECT_EQ(p.parts().startPanelGUI->position(), p.parts().defaultPos->position());
    EXPECT_EQ(p.parts().mainPanelGUI->position(), p.parts().defaultPos->position());
    EXPECT_EQ(p.parts().mainPanel->opacity(), 0.0f);
    EXPECT_TRUE(p.starting());
    EXPECT_FALSE(p.losed());
    EXPECT_FALSE(p.infoSchema());
    // Back in the fade-in: the start panel comes up again.
    const float before = p.parts().startPanel->opacity();
    run.world.frames(5);
    EXPECT_GT(p.parts().startPanel->opacity(), before);
}

TEST(RunReward, TheOfferHoldsWhileTheVideoPlays) {
    LostRun run(std::nullopt);  // nobody closes the video
    run.until([&] { return run.ring() < 1.0f; });
    run.press(names::kWatchAd);
    ASSERT_TRUE(run.world.engine().covered());
    const float ring = run.ring();
    const auto frames = run.world.engine().gameFrames();
    run.world.frames(20);
    EXPECT_EQ(run.ring(), ring);
    EXPECT_EQ(run.world.engine().gameFrames(), frames);
    EXPECT_TRUE(run.player().losed());
}

TEST(RunReward, AVideoClosedEarlyLetsTheOfferGoOn) {
    LostRun run(AdOutcome::Close);
    run.until([&] { return run.ring() < 1.0f; });
    run.watch();
    EXPECT_TRUE(run.player().losed());
    EXPECT_FALSE(run.player().starting());
    run.until([&] { return run.world.game().sceneIndex() == 0; });
}

// The watch button still takes presses while the offer menu slides away after the offer ended;
// the resume must then also end the way back to the main menu.
TEST(RunReward, AResumeEndsAPendingClosingFade) {
    const struct {
        const char* when;
        bool fadeRunning;  // false: pressed while the three-second delay counts
    } cases[] = {{"during the delay", false}, {"during the fade", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        LostRun run;
        run.until([&] { return run.on(names::kSkip); });
        run.press(names::kSkip);
        Player& p = run.player();
        run.until([&] {
            return roundToInt(p.parts().infoMenu->position().x) ==
                   roundToInt(p.parts().defaultPos->position().x);
        });
        if (c.fadeRunning) {
            run.until([&] { return run.fade() > 0.2f; });
        } else {
            run.world.frames(60);
            ASSERT_EQ(run.fade(), 0.0f);
        }
        run.watch();
        EXPECT_TRUE(p.starting());
        // Longer than the delay and the whole fade: the run stays, its cover clears.
        run.world.frames(3 * 60 + 101 + 60);
        EXPECT_EQ(run.world.game().sceneIndex(), kRun);
        EXPECT_EQ(run.world.engine().pendingScene(), -1);
        EXPECT_EQ(run.fade(), 0.0f);
        // And once play starts again, nothing takes the player back to the menu.
        run.tap();
        run.world.frames(150);
        EXPECT_EQ(run.world.game().sceneIndex(), kRun);
    }
}

}  // namespace
}  // namespace ch
