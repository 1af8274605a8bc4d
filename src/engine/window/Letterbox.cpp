/*
 * Places the 1080 x 1920 canvas in a window and converts points between window pixels and canvas
 * units. fit() settles the rectangle in whole pixels, and scale() and the two conversions work
 * from that stored rectangle, not from the window's size. fieldOfViewFor() is separate: it widens
 * the scene's view for windows taller than the canvas's shape.
 */
#include "engine/window/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"

namespace ch {

SafeArea SafeArea::scaled(float scale) const {
    const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return {px(top), px(right), px(bottom), px(left)};
}

Letterbox Letterbox::fit(int windowWidth, int windowHeight, SafeArea safe) {
    Letterbox box;
    box.windowWidth = std::max(1, windowWidth);
    box.windowHeight = std::max(1, windowHeight);
    // Room the window cannot give (insets larger than the window itself) is not kept.
    const int left = std::clamp(safe.left, 0, box.windowWidth - 1);
    // Right gets what left has spared, so one pixel of room remains: 100 wide with insets 80 and
    // 50 keeps 80 and 19.
    const int right = std::clamp(safe.right, 0, box.windowWidth - 1 - left);
    const int top = std::clamp(safe.top, 0, box.windowHeight - 1);
    const int bottom = std::clamp(safe.bottom, 0, box.windowHeight - 1 - top);
    const int roomWidth = box.windowWidth - left - right;
    const int roomHeight = box.windowHeight - top - bottom;
    // The tighter axis decides: 540 x 1200 without insets gives min(0.5, 0.625) = 0.5, so a 540 x
    // 960 box at y = 120.
    const float s = std::min(static_cast<float>(roomWidth) / kCanvasWidth,
                             static_cast<float>(roomHeight) / kCanvasHeight);
    // At least one pixel each way, because toCanvas() divides by these sizes.
    box.width = std::clamp(static_cast<int>(std::lround(kCanvasWidth * s)), 1, roomWidth);
    box.height = std::clamp(static_cast<int>(std::lround(kCanvasHeight * s)), 1, roomHeight);
    box.x = left + (roomWidth - box.width) / 2;
    box.y = top + (roomHeight - box.height) / 2;
    return box;
}

float Letterbox::scale() const {
    return static_cast<float>(width) / kCanvasWidth;
}

// The two axes scale separately so that the canvas edges land exactly on the rounded rectangle.
Vec2 Letterbox::toCanvas(Vec2 pixel) const {
    const float sx = static_cast<float>(width) / kCanvasWidth;
    const float sy = static_cast<float>(height) / kCanvasHeight;
    const float cx = static_cast<float>(x) + static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(y) + static_cast<float>(height) * 0.5f;
    return {(pixel.x - cx) / sx, (cy - pixel.y) / sy};
}

Vec2 Letterbox::toPixel(Vec2 canvas) const {
    const float sx = static_cast<float>(width) / kCanvasWidth;
    const float sy = static_cast<float>(height) / kCanvasHeight;
    const float cx = static_cast<float>(x) + static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(y) + static_cast<float>(height) * 0.5f;
    return {cx + canvas.x * sx, cy - canvas.y * sy};
}

float Letterbox::windowAspect() const {
    return static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
}

float fieldOfViewFor(float canvasFieldOfView, float aspect) {
    constexpr float kCanvasAspect = kCanvasWidth / kCanvasHeight;
    // Written as a negation so that a NaN aspect also returns the field unchanged.
    if (!(aspect > 0.0f) || aspect >= kCanvasAspect) {
        return canvasFieldOfView;
    }
    // The half-width seen, tan(fov / 2) x 9/16, is kept; the height grows with 1 / aspect.
    const float halfHeight = std::tan(radians(canvasFieldOfView) * 0.5f) * kCanvasAspect / aspect;
    // For 60 degrees at aspect 0.5: tan(30) x 0.5625 / 0.5 is about 0.65, which gives about 66
    // degrees.
    return degrees(2.0f * std::atan(halfHeight));
}

}  // namespace ch
