/*
 * Applies the stored levels first, so the loop starts at the player's volume.
 */
#include "game/menus/SceneMusic.h"

#include "game/settings/SoundLevels.h"
#include "platform/AudioOut.h"
#include "platform/Game.h"

namespace ch {

void SceneMusic::onCreate() {
    applyStoredLevels(game().store(), game().audio());
    game().audio().playMusic(loop);
}

}  // namespace ch
