/*
 * Follows a run's opening frame by frame, from the fade-in through the start panel and the press
 * to the first hop, then checks the pace of the score meter and of the speed ramp. The first two
 * tests use the full run world, and their frame counts build on one another, so an added frame
 * shifts each later check. The ramp tests use a lone controller and start its coroutine by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/SceneNames.h"
#include "platform/Time.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

TEST(StartSequence, FadeInThenAPressOnceTheStartPanelIsFullyShown) {
    test::RunWorld w;
    w.start();
    Player& p = w.player();
    w.frames(19);
    EXPECT_GT(p.parts().fadePanel->opacity(), 0.0f);
    EXPECT_EQ(p.parts().startPanel->opacity(), 0.0f);
    w.frames(1);  // the fade reaches 0 and the start panel makes its first rise
    EXPECT_EQ(p.parts().fadePanel->opacity(), 0.0f);
    EXPECT_FLOAT_EQ(p.parts().startPanel->opacity(), 0.05f);
    EXPECT_TRUE(p.parts().startPanel->interactable());

    // The panel rises 0.05 a frame: 0.90 after these 17 frames and 0.95 on the tap's own frame, so
    // that press comes one frame too early and must be ignored.
    w.frames(17);
    w.tap();  // frame 38: the panel stands at 0.95
    w.frames(1);
    EXPECT_EQ(p.parts().startPanel->opacity(), 1.0f);
    EXPECT_FALSE(w.world.logged("Basladi"));
    EXPECT_TRUE(p.starting());

    w.tap();  // frame 40: the first frame of the transition
    EXPECT_TRUE(w.world.logged("Basladi"));
    EXPECT_FALSE(p.starting());
    EXPECT_TRUE(w.column().canControl);
    // The tap's frame was the first of the transition, so this reaches the 19th, the last on which
    // the ball is still held.
    w.frames(18);
    EXPECT_TRUE(p.rb()->isKinematic());
    EXPECT_EQ(p.parts().fallingGround->playCount(), 0);
    w.frames(1);  // the 20th: the first hop leaves
    EXPECT_FALSE(p.rb()->isKinematic());
    EXPECT_EQ(p.parts().fallingGround->playCount(), 1);
    EXPECT_GT(p.rb()->velocity().z, 0.0f);
    EXPECT_EQ(p.parts().startPanel->opacity(), 0.0f);
    EXPECT_EQ(p.parts().mainPanel->opacity(), 1.0f);
    EXPECT_FALSE(p.parts().startPanelGUI->activeSelf());
    EXPECT_FLOAT_EQ(w.engine().time().timeScale(), p.lastTimeScale);
}

TEST(StartSequence, TheScoreTicksEveryHalfGameSecond) {
    for (auto language : {SystemLanguage::English, SystemLanguage::Turkish}) {
        test::RunWorld w(language);
        w.start();
        w.beginRun();
        Player& p = w.player();
        const std::string prefix = language == SystemLanguage::Turkish ? "SKOR: " : "SCORE: ";
        // 0.5 game seconds at a time scale of 1.4 and 60 frames a second: 22 frames.
        w.frames(21);
        EXPECT_EQ(p.takeScore, 0.0f);
        w.frames(1);
        EXPECT_EQ(p.parts().scoreTxt->text, prefix + "1");
        w.frames(22);
        EXPECT_EQ(p.parts().scoreTxt->text, prefix + "2");
        EXPECT_EQ(p.takeScore, 2.0f);
    }
}

// A bare controller, for the long speed ramp.
struct BareController {
    Player* player = nullptr;
    test::TestWorld world{
        [this](int, Scene& scene) { player = &scene.create(names::kBall).add<Player>(); }};
    BareController() { world.start(); }
};

TEST(SpeedRamp, RisesByATenthEveryTwentyFiveGameSecondsUpToFour) {
    BareController c;
    Player& p = *c.player;
    Time& time = c.world.engine().time();
    // No start sequence runs here to set the time scale, so it is matched to the ramp's own
    // starting value by hand.
    time.setTimeScale(p.lastTimeScale);
    p.start(p.GameSpeed());
    std::vector<float> scales;
    float gameSeconds = 0.0f;
    // Runs for 29 periods though only 27 rises are expected, so the last two show that the ramp
    // has stopped.
    while (gameSeconds < 29 * 25.0f) {
        const float before = time.timeScale();
        c.world.frames(1);
        gameSeconds += time.deltaTime();
        if (time.timeScale() != before) {
            scales.push_back(time.timeScale());
        }
    }
    ASSERT_EQ(scales.size(), 27u);
    // Adding a tenth repeatedly in floats leaves the sum just under 4, so one more rise passes the
    // limit and the ramp ends at 4.099998.
    EXPECT_EQ(scales[25], 3.999998f);
    EXPECT_EQ(scales[26], 4.099998f);
    EXPECT_EQ(p.lastTimeScale, 4.099998f);
    EXPECT_TRUE(c.world.logged("4.099998"));
}

TEST(SpeedRamp, AStartAtFourOrMoreNeverRises) {
    BareController c;
    Player& p = *c.player;
    p.lastTimeScale = 4.0f;
    c.world.engine().time().setTimeScale(4.0f);
    p.start(p.GameSpeed());
    // Long enough for four rises of 25 game seconds each, if the ramp still made them.
    c.world.frames(60 * 30);  // 120 game seconds
    EXPECT_EQ(c.world.engine().time().timeScale(), 4.0f);
    EXPECT_EQ(p.lastTimeScale, 4.0f);
    EXPECT_TRUE(c.world.logged("4"));
}

}  // namespace
}  // namespace ch
