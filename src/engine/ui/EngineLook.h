#pragma once

#include "platform/Math.h"

namespace ch::look {

// The colours the engine's own screens share (the pause screen, the video stand-in), in the
// game's night-neon style, so that they read as one game with the scenes.
inline constexpr Color kText = Color::rgba8(235, 245, 255, 255);
inline constexpr Color kDimText = Color::rgba8(150, 170, 200, 255);
inline constexpr Color kNeonEdge = Color::rgba8(0, 220, 255, 255);

}  // namespace ch::look
