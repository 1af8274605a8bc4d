#include <gtest/gtest.h>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "game/run/RunView.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

// Frames until `done`, at most `limit`; whether it came.
template <class F>
bool until(test::RunWorld& w, F done, int limit = 2000) {
    for (int i = 0; i < limit && !done(); ++i) {
        w.frames(1);
    }
    return done();
}

// The run's road from the scene's start to the way back to the menu, and a second chance from
// each of the lost phases back to the start sequence.
TEST(RunPhase, TheRunGoesThroughItsPhasesInOrder) {
    test::RunWorld w;
    w.start();
    Player& p = w.player();
    EXPECT_EQ(p.phase(), RunPhase::Waiting);
    w.waitForStartPanel();
    EXPECT_EQ(p.phase(), RunPhase::Waiting);
    w.tap();
    EXPECT_EQ(p.phase(), RunPhase::Starting);
    w.frames(19);
    EXPECT_EQ(p.phase(), RunPhase::Running);
    p.rb()->setKinematic(true);
    w.enterLossZone();
    EXPECT_EQ(p.phase(), RunPhase::Offered);
    p.skipFinal1();
    EXPECT_EQ(p.phase(), RunPhase::Lost);
    ASSERT_TRUE(until(w, [&] { return p.parts().fadePanel->opacity() > 0.0f; }));
    EXPECT_EQ(p.phase(), RunPhase::Over);
    p.resumeAtMarker();
    EXPECT_EQ(p.phase(), RunPhase::Resumed);
    EXPECT_TRUE(p.starting());
    w.beginRun();
    EXPECT_EQ(p.phase(), RunPhase::Running);
}

// A jetpack flight is running too, and ends in running.
TEST(RunPhase, AJetpackFlightIsRunningOnAFlight) {
    test::RunWorld w;
    w.start();
    w.beginRun();
    Player& p = w.player();
    p.onTriggerEnter(w.token("Jetpack(Clone)"));
    EXPECT_EQ(p.phase(), RunPhase::Flying);
    EXPECT_EQ(p.view().phase(), RunPhase::Flying);
    EXPECT_FALSE(p.runLost());
    ASSERT_TRUE(until(w, [&] { return !p.jetpackFlightEnd().has_value(); }));
    EXPECT_EQ(p.phase(), RunPhase::Running);
}

// Each transition belongs to its phases; asked for at any other time it changes nothing.
TEST(RunPhase, ATransitionAskedForOutsideItsPhasesChangesNothing) {
    enum class At { Running, Offered, Lost };
    const struct {
        const char* what;
        At at;
        void (*ask)(Player&);
    } cases[] = {
        {"skip while running", At::Running, [](Player& p) { p.skipFinal1(); }},
        {"skip on the final card", At::Lost, [](Player& p) { p.skipFinal1(); }},
        {"a second chance while running", At::Running, [](Player& p) { p.resumeAtMarker(); }},
        {"play again during the offer", At::Offered, [](Player& p) { p.playAgain(); }},
        {"play again while running", At::Running, [](Player& p) { p.playAgain(); }},
        {"a second loss", At::Offered, [](Player& p) { p.lose(); }},
        {"a loss on the final card", At::Lost, [](Player& p) { p.lose(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::RunWorld w;
        w.start();
        w.beginRun();
        Player& p = w.player();
        p.rb()->setKinematic(true);
        if (c.at != At::Running) {
            w.enterLossZone();
        }
        if (c.at == At::Lost) {
            p.skipFinal1();
        }
        const RunPhase before = p.phase();
        const Vec3 ball = w.object(names::kBall).position();
        const Vec3 marker = p.parts().hedef->position();
        const int sounds = p.parts().loseSound->playCount();
        c.ask(p);
        EXPECT_EQ(p.phase(), before);
        EXPECT_EQ(w.object(names::kBall).position(), ball);
        EXPECT_EQ(p.parts().hedef->position(), marker);
        EXPECT_EQ(p.parts().loseSound->playCount(), sounds);
    }
}

}  // namespace
}  // namespace ch
