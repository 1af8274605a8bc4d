#pragma once

#include <vector>

#include "platform/PauseSetting.h"

namespace ch {

class Game;

/// The pause screen's settings page in a run: the display language, the motor's pulses, and the
/// levels of the sound effects and of the music. A press moves a row on to its next choice
/// (the language to the other one, vibration on or off, a level down from full to half to
/// silent and up to full again), stored and in force at once, as the settings screen does.
/// The presses are the pause screen's pointer events, which a run's replay holds, so a replay
/// changes them at the same frames. `game` must outlive the rows.
std::vector<PauseSetting> pauseSettingRows(Game& game);

}  // namespace ch
