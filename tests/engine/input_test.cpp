#include <gtest/gtest.h>

#include "platform/Input.h"

namespace ch {
namespace {

using Kind = PointerEvent::Kind;

TEST(Input, FirstTouchPhasesAndTheMouseXAxis) {
    Input input;
    input.update({{Kind::Down, 0, {10, 20}}});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.primaryPointerDown());
    EXPECT_EQ(input.axis("Mouse X"), 0.0f);

    input.update({{Kind::Move, 0, {10 + 108, 20}}});
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    EXPECT_FALSE(input.primaryPointerDown());
    // A tenth of the canvas width is a tenth of the full-width axis value.
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), input.mouseXPerCanvasWidth / 10.0f);

    input.update({});
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.axis("Mouse X"), 0.0f);

    input.update({{Kind::Up, 0, {118, 20}}});
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    input.update({});
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(input.axis("Unknown"), 0.0f);
}

// A click quicker than a frame (likely on a slow machine): the press is seen for a whole
// frame, the lift comes by itself in the next one, and the next click is a fresh press.
TEST(Input, ATapWithinOneFrameIsStillSeenForAFrame) {
    Input input;
    input.update({{Kind::Down, 3, {0, 0}}, {Kind::Up, 3, {5, 0}}});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.primaryPointerDown());
    input.update({});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(0).position, Vec2(5, 0));
    // The next click is a fresh press.
    input.update({{Kind::Down, 3, {9, 9}}, {Kind::Up, 3, {9, 9}}});
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.primaryPointerDown());

    // A lift and a new quick click in one frame: the lift now, the click over the next two.
    input.update({});
    input.update({});
    input.update({{Kind::Down, 3, {0, 0}}});
    input.update({{Kind::Up, 3, {1, 0}}, {Kind::Down, 3, {2, 0}}, {Kind::Up, 3, {3, 0}}});
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    input.update({});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.touch(0).position, Vec2(2, 0));
    EXPECT_TRUE(input.primaryPointerDown());
    input.update({});
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    input.update({});
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(Input, ThePlainMouseIsThePrimaryButtonButNoTouch) {
    Input input;
    input.update({{Kind::Down, PointerEvent::kPlainMouse, {0, 0}}});
    EXPECT_TRUE(input.primaryPointerDown());
    EXPECT_EQ(input.touchCount(), 0);
    input.update({{Kind::Move, PointerEvent::kPlainMouse, {300, 0}}});
    EXPECT_FALSE(input.primaryPointerDown());
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(input.axis("Mouse X"), 0.0f);
}

TEST(Input, ACancelledFingerStaysWhereItWas) {
    Input input;
    input.update({{Kind::Down, 1, {40, 60}}});
    input.update({{Kind::Cancel, 1, {0, 0}}});
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.touch(0).position, Vec2(40, 60));
}

TEST(Input, MovementIsSummedOverTheFrame) {
    Input input;
    input.update({{Kind::Down, 0, {0, 0}}});
    input.update({{Kind::Move, 0, {54, 0}}, {Kind::Move, 0, {216, 0}}});
    EXPECT_FLOAT_EQ(input.touch(0).deltaPosition.x, 216.0f);
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), input.mouseXPerCanvasWidth * 0.2f);
}

}  // namespace
}  // namespace ch
