#pragma once

#include "platform/Math.h"

namespace ch {

/// Where the 1080 x 1920 canvas stands in a window: the largest centred rectangle of the
/// canvas's aspect that fits; the rest of the window is bars. Pixels count from the window's
/// top-left corner, y down, as window events report them; canvas units have their origin at the
/// canvas centre, +y up.
struct Letterbox {
    int x = 0;  ///< pixels from the window's left edge to the canvas
    int y = 0;  ///< pixels from the window's top edge to the canvas
    int width = 0;
    int height = 0;
    int windowWidth = 0;
    int windowHeight = 0;

    /// The letterbox of a window of that size (pixels; sizes below 1 count as 1).
    static Letterbox fit(int windowWidth, int windowHeight);

    /// Pixels per canvas unit.
    float scale() const;
    /// Canvas units of a point given in window pixels (outside the canvas in the bars).
    Vec2 toCanvas(Vec2 pixel) const;
    /// Window pixels of a point given in canvas units.
    Vec2 toPixel(Vec2 canvas) const;
    /// Distance of the canvas's bottom edge from the window's bottom edge, in pixels (what
    /// OpenGL's viewport counts from).
    int bottom() const { return windowHeight - y - height; }
};

}  // namespace ch
