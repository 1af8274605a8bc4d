#pragma once

#include "content/UiKit.h"

namespace ch {

class WhenStart;

/// The two tabs over a leaderboard's rows, all-time and today's, side by side around `center`
/// (each `size`): a press shows that board in `board`'s rows (WhenStart::ShowBoard) and lights
/// its tab. The all-time one is lit at the start.
void boardTabs(UiKit& ui, SceneObject& parent, WhenStart& board, Vec2 center, Vec2 size,
               const UiKit::Text& allTime, const UiKit::Text& daily);

}  // namespace ch
