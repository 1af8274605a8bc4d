#pragma once

#include "platform/Math.h"

namespace ch {

/// Room the platform keeps for itself at the window's edges (a phone's notch and rounded corners,
/// its home bar): pixels, as the window counts them. The interface stays inside it; the scene
/// fills the whole window.
struct SafeArea {
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;
    bool operator==(const SafeArea&) const = default;
    /// The same room in pixels `scale` times as many (window pixels to a drawable's).
    SafeArea scaled(float scale) const;
};

/// Where the 1080 x 1920 canvas of the interface stands in a window: the largest rectangle of
/// the canvas's aspect that fits inside the safe area, centred there. The 3D scene fills the
/// whole window around it, seeing more above and below on a taller window (or beside on a wider
/// one) rather than leaving bars (see fieldOfViewFor). Pixels count from the window's top-left
/// corner, y down, as window events report them; canvas units have their origin at the canvas
/// centre, +y up.
struct Letterbox {
    int x = 0;  ///< pixels from the window's left edge to the canvas
    int y = 0;  ///< pixels from the window's top edge to the canvas
    int width = 0;
    int height = 0;
    int windowWidth = 0;
    int windowHeight = 0;

    /// The letterbox of a window of that size (pixels; sizes below 1 count as 1), the canvas
    /// kept inside `safe` (room that leaves less than a pixel is ignored).
    static Letterbox fit(int windowWidth, int windowHeight, SafeArea safe = {});

    /// Pixels per canvas unit.
    float scale() const;
    /// Canvas units of a point given in window pixels (outside the canvas beyond its edges).
    Vec2 toCanvas(Vec2 pixel) const;
    /// Window pixels of a point given in canvas units.
    Vec2 toPixel(Vec2 canvas) const;
    /// Distance of the canvas's bottom edge from the window's bottom edge, in pixels (what
    /// OpenGL's viewport counts from).
    int bottom() const { return windowHeight - y - height; }
    /// Width over height of the whole window, which the scene fills.
    float windowAspect() const;
};

/// The vertical field of view (degrees) with which a view of `aspect` (width / height) shows all
/// that a 9:16 view shows at `canvasFieldOfView`: the same on a wider view (it sees more beside),
/// wider on a taller one, so that it sees as far to either side and more above and below.
float fieldOfViewFor(float canvasFieldOfView, float aspect);

}  // namespace ch
