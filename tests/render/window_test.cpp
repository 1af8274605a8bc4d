// The window's pure parts: the letterbox, pointer mapping and the frame clock's hold rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/window/FrameClock.h"
#include "engine/window/Letterbox.h"
#include "engine/window/PointerMapper.h"
#include "engine/window/SwapPacer.h"

namespace ch {
namespace {

TEST(Letterbox, FitsTheCanvasCentredWithBarsOnTheLongSide) {
    struct Case {
        int w, h;
        int x, y, width, height;
    };
    const Case cases[] = {
        {540, 960, 0, 0, 540, 960},       // the canvas's own aspect
        {800, 960, 130, 0, 540, 960},     // wider: bars left and right
        {540, 1200, 0, 120, 540, 960},    // taller: bars top and bottom
        {1080, 1920, 0, 0, 1080, 1920},   // a phone
        {1920, 1080, 656, 0, 608, 1080},  // a landscape monitor
    };
    for (const Case& c : cases) {
        const Letterbox box = Letterbox::fit(c.w, c.h);
        EXPECT_EQ(box.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(box.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(box.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(box.height, c.height) << c.w << "x" << c.h;
        EXPECT_EQ(box.bottom(), c.h - c.y - c.height);
    }
}

TEST(Letterbox, MapsWindowPixelsToCanvasUnitsAndBack) {
    const Letterbox box = Letterbox::fit(800, 960);
    // Centre, corners of the canvas, a point in the left bar.
    EXPECT_EQ(box.toCanvas({400.0f, 480.0f}), Vec2(0.0f, 0.0f));
    EXPECT_EQ(box.toCanvas({130.0f, 0.0f}), Vec2(-540.0f, 960.0f));
    EXPECT_EQ(box.toCanvas({670.0f, 960.0f}), Vec2(540.0f, -960.0f));
    EXPECT_LT(box.toCanvas({10.0f, 480.0f}).x, -540.0f);
    const Vec2 p(123.0f, -456.0f);
    const Vec2 back = box.toCanvas(box.toPixel(p));
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
}

TEST(Letterbox, KeepsTheCanvasInsideTheSafeArea) {
    struct Case {
        int w, h;
        SafeArea safe;
        int x, y, width, height;
    };
    const Case cases[] = {
        // A 9:19.5 phone (390 x 844 CSS pixels) with its notch and home bar: the canvas takes
        // the whole width between them, centred in the room left.
        {390, 844, {47, 0, 34, 0}, 0, 82, 390, 693},
        // Room taken at the sides of a phone held sideways narrows the canvas.
        {844, 390, {0, 47, 21, 47}, 318, 0, 208, 369},
        // More room asked for than the window has: the canvas keeps a pixel.
        {100, 100, {200, 200, 200, 200}, 99, 99, 1, 1},
    };
    for (const Case& c : cases) {
        const Letterbox box = Letterbox::fit(c.w, c.h, c.safe);
        EXPECT_EQ(box.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(box.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(box.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(box.height, c.height) << c.w << "x" << c.h;
        EXPECT_GE(box.y, std::min(c.safe.top, c.h - 1));
        EXPECT_GE(box.bottom(), std::min(c.safe.bottom, std::max(0, c.h - 1 - c.safe.top)));
    }
    EXPECT_EQ((SafeArea{47, 0, 34, 3}.scaled(3.0f)), (SafeArea{141, 0, 102, 9}));
}

TEST(Letterbox, ATallerWindowSeesMoreAboveAndBelowAndAsFarToEitherSide) {
    const float fov = 60.0f;
    const float canvas = kCanvasWidth / kCanvasHeight;
    // The canvas's own shape and anything wider keep the camera's angle.
    EXPECT_EQ(fieldOfViewFor(fov, canvas), fov);
    EXPECT_EQ(fieldOfViewFor(fov, 16.0f / 9.0f), fov);
    for (const float aspect : {9.0f / 19.5f, 9.0f / 21.0f, 390.0f / 844.0f}) {
        const float wider = fieldOfViewFor(fov, aspect);
        EXPECT_GT(wider, fov) << aspect;
        // The half-width seen stays that of the 9:16 view.
        const float halfWidth = std::tan(radians(wider) * 0.5f) * aspect;
        EXPECT_NEAR(halfWidth, std::tan(radians(fov) * 0.5f) * canvas, 1e-5f) << aspect;
    }
    EXPECT_EQ(fieldOfViewFor(fov, 0.0f), fov);  // no window yet
}

TEST(PointerMapper, PointsGoThroughTheSafeAreasLetterbox) {
    PointerMapper m;
    m.setWindowSize(390, 844, {47, 0, 34, 0});
    const Letterbox& box = m.letterbox();
    const Vec2 centre = box.toCanvas({195.0f, 82.0f + 693.0f * 0.5f});
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    // The top of the screen, above the canvas, is beyond the canvas's top edge.
    EXPECT_GT(box.toCanvas({195.0f, 10.0f}).y, kCanvasHeight * 0.5f);
}

RawPointer mouse(RawPointer::Action a, Vec2 at, int button = 1) {
    return {RawPointer::Source::Mouse, a, at, button};
}
RawPointer finger(RawPointer::Action a, std::int64_t id, Vec2 normalised) {
    return {RawPointer::Source::Finger, a, normalised, id};
}

TEST(PointerMapper, TheLeftMouseButtonActsAsTheFirstTouch) {
    using A = RawPointer::Action;
    using K = PointerEvent::Kind;
    PointerMapper m;
    m.setWindowSize(540, 960);
    EXPECT_FALSE(m.map(mouse(A::Move, {10, 10})));     // hovering is no touch
    EXPECT_FALSE(m.map(mouse(A::Down, {10, 10}, 3)));  // nor the right button
    const auto down = m.map(mouse(A::Down, {270, 480}));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, K::Down);
    EXPECT_EQ(down->pointerId, 0);
    EXPECT_EQ(down->position, Vec2(0.0f, 0.0f));
    const auto move = m.map(mouse(A::Move, {540, 0}));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->kind, K::Move);
    EXPECT_EQ(move->position, Vec2(540.0f, 960.0f));
    EXPECT_FALSE(m.map(mouse(A::Move, {540, 0})));  // no movement, no event
    const auto up = m.map(mouse(A::Up, {0, 960}));
    ASSERT_TRUE(up);
    EXPECT_EQ(up->kind, K::Up);
    EXPECT_EQ(up->position, Vec2(-540.0f, -960.0f));
    EXPECT_FALSE(m.map(mouse(A::Move, {1, 1})));

    // Not a finger: the plain mouse of the user interface, which leaves finger 0 free.
    m.mouseActsAsTouch = false;
    const auto plain = m.map(mouse(A::Down, {270, 480}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pointerId, PointerEvent::kPlainMouse);
    const auto touch = m.map(finger(A::Down, 5, {0.5f, 0.5f}));
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->pointerId, 0);
    EXPECT_EQ(m.map(mouse(A::Up, {270, 480}))->pointerId, PointerEvent::kPlainMouse);
}

TEST(PointerMapper, FingersAreTouchesWithSmallStableIds) {
    using A = RawPointer::Action;
    using K = PointerEvent::Kind;
    PointerMapper m;
    m.mouseActsAsTouch = false;
    m.setWindowSize(800, 960);  // letterboxed: the canvas is 540 wide from x 130
    const auto a = m.map(finger(A::Down, 9001, {0.5f, 0.5f}));
    const auto b = m.map(finger(A::Down, 42, {130.0f / 800.0f, 0.0f}));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pointerId, 0);
    EXPECT_EQ(b->pointerId, 1);
    EXPECT_EQ(a->position, Vec2(0.0f, 0.0f));
    EXPECT_EQ(b->position, Vec2(-540.0f, 960.0f));
    const auto moved = m.map(finger(A::Move, 42, {0.5f, 0.25f}));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->pointerId, 1);
    EXPECT_EQ(moved->kind, K::Move);
    EXPECT_EQ(moved->position, Vec2(0.0f, 480.0f));
    // The first finger lifts; a new one takes the freed id.
    const auto lifted = m.map(finger(A::Up, 9001, {0.5f, 0.5f}));
    ASSERT_TRUE(lifted);
    EXPECT_EQ(lifted->kind, K::Up);
    EXPECT_EQ(lifted->pointerId, 0);
    const auto again = m.map(finger(A::Down, 7, {0.5f, 0.5f}));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pointerId, 0);
    // Unknown fingers are ignored.
    EXPECT_FALSE(m.map(finger(A::Move, 12345, {0.1f, 0.1f})));
    EXPECT_FALSE(m.map(finger(A::Up, 12345, {0.1f, 0.1f})));
    // Losing the focus cancels what is down.
    const auto cancelled = m.cancelAll();
    ASSERT_EQ(cancelled.size(), 2u);
    for (const PointerEvent& e : cancelled) {
        EXPECT_EQ(e.kind, K::Cancel);
    }
    EXPECT_EQ(m.activeCount(), 0);
}

TEST(FrameClock, HoldsWhileHiddenOrUnfocusedAndResumesWithoutAJump) {
    FrameClock clock;
    EXPECT_FALSE(clock.holding());
    EXPECT_FLOAT_EQ(clock.beginFrame(100.0), FrameClock::kFreshDelta);
    EXPECT_NEAR(clock.beginFrame(100.016), 0.016f, 1e-5f);
    // A stall is clamped.
    EXPECT_FLOAT_EQ(clock.beginFrame(102.0), FrameClock::kMaxDelta);

    clock.setMinimized(true);
    EXPECT_TRUE(clock.holding());
    clock.setMinimized(false);
    EXPECT_FALSE(clock.holding());
    // Ten minutes in the background: the game sees one ordinary frame.
    EXPECT_FLOAT_EQ(clock.beginFrame(702.0), FrameClock::kFreshDelta);
    EXPECT_NEAR(clock.beginFrame(702.02), 0.02f, 1e-5f);

    clock.setFocused(false);
    EXPECT_TRUE(clock.holding());
    clock.setMinimized(true);
    clock.setFocused(true);
    EXPECT_TRUE(clock.holding());  // still minimized
    clock.setMinimized(false);
    EXPECT_FALSE(clock.holding());
    EXPECT_FLOAT_EQ(clock.beginFrame(800.0), FrameClock::kFreshDelta);
}

TEST(FrameClock, AHoldOverWithinOnePollIsStillSeenOnce) {
    FrameClock clock;
    EXPECT_FALSE(clock.takeAway());
    // A page's hide and show, read together when its frames start again.
    clock.setFocused(false);
    clock.setFocused(true);
    EXPECT_FALSE(clock.holding());
    EXPECT_TRUE(clock.takeAway());
    EXPECT_FALSE(clock.takeAway());
    EXPECT_FLOAT_EQ(clock.beginFrame(50.0), FrameClock::kFreshDelta);
    // Events that hold nothing (focus gained while focused) are no hold.
    clock.setFocused(true);
    clock.setMinimized(false);
    EXPECT_FALSE(clock.takeAway());
}

}  // namespace
}  // namespace ch

namespace ch {
namespace {

TEST(SwapPacer, SleepsWhereTheDriverCannotWait) {
    // "Enabled" is two blanks: 30 frames a second on a 60 Hz display.
    SwapPacer pacer;
    pacer.configure(2, false, 60);
    EXPECT_TRUE(pacer.pacing());
    EXPECT_NEAR(pacer.afterSwap(10.0), 1.0 / 30.0, 1e-9);
    // A frame that swaps 10 ms after the last deadline sleeps the rest of its interval.
    EXPECT_NEAR(pacer.afterSwap(10.0 + 1.0 / 30.0 + 0.010), 1.0 / 30.0 - 0.010, 1e-9);
    // A frame late by more than an interval does not queue a burst of short frames.
    EXPECT_NEAR(pacer.afterSwap(11.0), 0.0, 1e-9);
    EXPECT_NEAR(pacer.afterSwap(11.001), 1.0 / 30.0 - 0.001, 1e-9);

    // "Disabled" waits for no blank, yet draws no more frames than a 60 Hz display shows.
    pacer.configure(0, true, 60);
    EXPECT_TRUE(pacer.pacing());
    EXPECT_NEAR(pacer.afterSwap(12.0), 1.0 / 60.0, 1e-9);
    EXPECT_NEAR(pacer.afterSwap(12.0 + 1.0 / 60.0 + 0.004), 1.0 / 60.0 - 0.004, 1e-9);

    // --fixed-step runs as fast as the machine allows.
    pacer.unlimited();
    EXPECT_FALSE(pacer.pacing());
    EXPECT_EQ(pacer.count(), 0);
    EXPECT_EQ(pacer.afterSwap(13.0), 0.0);
}

TEST(SwapPacer, TakesOverFromADriverThatIgnoresTheInterval) {
    // Two blanks at 60 Hz: a swap every 33 ms from a driver that waits, slow frames or not.
    SwapPacer honest;
    honest.configure(2, true, 60);
    double t = 0.0;
    for (int i = 0; i < 3 * SwapPacer::kProbe; ++i) {
        t += (i % 7 == 0 ? 2.0 : 1.0) / 30.0;
        EXPECT_EQ(honest.afterSwap(t), 0.0);
    }
    EXPECT_FALSE(honest.pacing());

    // A driver that swaps as soon as asked: frames of 20 to 30 ms, after a slow start that
    // looks like waiting. It is found out within a round once the frames speed up.
    SwapPacer liar;
    liar.configure(2, true, 60);
    t = 0.0;
    for (int i = 0; i < SwapPacer::kProbe; ++i) {
        t += 0.050;
        liar.afterSwap(t);
    }
    EXPECT_FALSE(liar.pacing());
    for (int i = 0; i < SwapPacer::kProbe && !liar.pacing(); ++i) {
        t += 0.020 + 0.010 * (i % 2);
        liar.afterSwap(t);
    }
    ASSERT_TRUE(liar.pacing());
    EXPECT_NEAR(liar.afterSwap(t + 0.001), 1.0 / 30.0 - 0.001, 1e-9);
}

}  // namespace
}  // namespace ch
