#pragma once

#include "game/progression/StoreKeys.h"
#include "platform/Game.h"
#include "platform/Haptics.h"

namespace ch {

/// The pulses of the device's motor the run gives, in milliseconds: a tap felt on each landing,
/// a fuller one for a pickup, a long one for the loss.
enum class Pulse { Landing = 12, Pickup = 30, Loss = 80 };

/// One pulse, unless the player turned vibration off in the settings. Nothing of the game's
/// state depends on it.
inline void vibrate(Game& game, Pulse pulse) {
    if (read(game.store(), kVibrationOff) == 0) {
        game.haptics().pulse(static_cast<int>(pulse));
    }
}

}  // namespace ch
