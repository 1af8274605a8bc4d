#pragma once

#include "platform/Math.h"

namespace ch {

/// The game's colours, night neon: dark translucent panels, cyan accents, bold light text. The
/// scenes (through UiKit) and the engine's own screens (the pause screen, the video, the text
/// fields and lists the interface draws itself) take them from here, so they read as one game.
struct Palette {
    // Panels and text.
    static constexpr Color panel = Color::rgba8(8, 12, 30, 210);
    static constexpr Color panelEdge = Color::rgba8(0, 220, 255, 255);
    static constexpr Color accent = Color::rgba8(0, 230, 255, 255);
    static constexpr Color accentSoft = Color::rgba8(0, 230, 255, 90);
    static constexpr Color text = Color::rgba8(235, 245, 255, 255);
    static constexpr Color textDim = Color::rgba8(150, 170, 200, 255);
    static constexpr Color warning = Color::rgba8(255, 80, 140, 255);
    static constexpr Color gold = Color::rgba8(255, 210, 80, 255);
    /// The full-screen cover between scenes.
    static constexpr Color cover = Color::rgba8(2, 2, 10, 255);

    // The controls the interface draws itself: text fields and drop-down lists.
    static constexpr Color field = Color::rgba8(10, 16, 36, 235);
    static constexpr Color placeholder = Color::rgba8(140, 160, 190, 255);
    /// Opaque: an open list stands in front of whatever lies beneath it, text included.
    static constexpr Color list = Color::rgba8(8, 14, 32, 255);
    static constexpr Color chosenRow = Color::rgba8(0, 230, 255, 70);
    /// Behind outlined letters.
    static constexpr Color outline = Color::rgba8(0, 0, 8, 230);

    // The engine's full-screen overlays: the pause screen and the video.
    static constexpr Color overlayShade = Color::rgba8(2, 3, 12, 205);
    static constexpr Color countdownShade = Color::rgba8(2, 3, 12, 110);
    static constexpr Color overlayPanel = Color::rgba8(8, 12, 30, 245);
    static constexpr Color overlayButton = Color::rgba8(0, 150, 180, 255);
    static constexpr Color overlayQuietButton = Color::rgba8(22, 34, 64, 255);
    static constexpr Color videoShade = Color::rgba8(3, 4, 12, 245);
    static constexpr Color videoScreen = Color::rgba8(14, 18, 40, 255);
    static constexpr Color videoTrack = Color::rgba8(40, 48, 80, 255);
    static constexpr Color videoClose = Color::rgba8(235, 245, 255, 60);
};

}  // namespace ch
