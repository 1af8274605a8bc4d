#include <gtest/gtest.h>

#include <algorithm>

#include "game/progression/StoreKeys.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

struct Hint {
    test::RunWorld w;
    explicit Hint(int done = 0) {
        write(w.store(), kDragHintDone, done);
        w.start();
    }
    SceneObject& hand() { return w.object("hintHand"); }
    // A finger dragged `dx` canvas units to the right over a few frames.
    void drag(float dx) {
        Engine& e = w.engine();
        e.pushPointer({PointerEvent::Kind::Down, 0, {0.0f, -560.0f}});
        w.frames(1);
        for (int i = 1; i <= 4; ++i) {
            e.pushPointer({PointerEvent::Kind::Move, 0, {dx * static_cast<float>(i) / 4, -560.0f}});
            w.frames(1);
        }
        e.pushPointer({PointerEvent::Kind::Up, 0, {dx, -560.0f}});
        w.frames(1);
    }
};

TEST(DragHint, AHandShowsTheDragFromTheStartUntilTheFirstTurn) {
    Hint f;
    // Not while the column cannot be turned: the fade-in and the start panel.
    f.w.waitForStartPanel();
    EXPECT_FALSE(f.hand().activeSelf());
    f.w.tap();
    f.w.frames(19);
    f.w.player().rb()->setKinematic(true);  // the ball waits where it is
    ASSERT_TRUE(f.hand().activeSelf());
    // It swings from side to side.
    float least = 1e9f, most = -1e9f;
    for (int i = 0; i < 90; ++i) {
        f.w.frames(1);
        least = std::min(least, f.hand().position().x);
        most = std::max(most, f.hand().position().x);
    }
    EXPECT_LT(least, -200.0f);
    EXPECT_GT(most, 200.0f);
    EXPECT_EQ(read(f.w.store(), kDragHintDone), 0);

    f.drag(200.0f);
    EXPECT_FALSE(f.hand().activeSelf());
    EXPECT_EQ(read(f.w.store(), kDragHintDone), 1);
    f.w.frames(30);
    EXPECT_FALSE(f.hand().activeSelf());
}

TEST(DragHint, OncePerInstall) {
    Hint f(1);
    f.w.beginRun();
    f.w.player().rb()->setKinematic(true);
    f.w.frames(30);
    EXPECT_FALSE(f.hand().activeSelf());
}

TEST(DragHint, ARunLostBeforeAnyTurnShowsItAgainNextTime) {
    Hint f;
    f.w.beginRun();
    f.w.player().rb()->setKinematic(true);
    f.w.frames(2);
    ASSERT_TRUE(f.hand().activeSelf());
    f.w.enterLossZone();
    f.w.frames(2);
    EXPECT_FALSE(f.hand().activeSelf());
    EXPECT_EQ(read(f.w.store(), kDragHintDone), 0);
}

}  // namespace
}  // namespace ch
