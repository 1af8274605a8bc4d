/*
 * Fits the canvas into a window and converts points between window pixels and canvas units, both
 * ways through the centre of the fitted rectangle.
 */
#include "engine/window/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"

namespace ch {

Letterbox Letterbox::fit(int windowWidth, int windowHeight) {
    Letterbox box;
    box.windowWidth = std::max(1, windowWidth);
    box.windowHeight = std::max(1, windowHeight);
    // The tighter axis sets the scale: a 1000 x 960 window gives min(0.93, 0.5) = 0.5, so a 540 x
    // 960 box at x 230, y 0.
    const float s = std::min(static_cast<float>(box.windowWidth) / kCanvasWidth,
                             static_cast<float>(box.windowHeight) / kCanvasHeight);
    // Rounding could pass the window's edge or reach 0; toCanvas divides by these sizes.
    box.width = std::clamp(static_cast<int>(std::lround(kCanvasWidth * s)), 1, box.windowWidth);
    box.height = std::clamp(static_cast<int>(std::lround(kCanvasHeight * s)), 1, box.windowHeight);
    box.x = (box.windowWidth - box.width) / 2;
    box.y = (box.windowHeight - box.height) / 2;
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
    // In that window the centre is (500, 480), so pixel (230, 0) becomes (-540, 960).
    return {(pixel.x - cx) / sx, (cy - pixel.y) / sy};
}

Vec2 Letterbox::toPixel(Vec2 canvas) const {
    const float sx = static_cast<float>(width) / kCanvasWidth;
    const float sy = static_cast<float>(height) / kCanvasHeight;
    const float cx = static_cast<float>(x) + static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(y) + static_cast<float>(height) * 0.5f;
    return {cx + canvas.x * sx, cy - canvas.y * sy};
}

}  // namespace ch
