/*
 * Passes the quit button's press on to the game.
 */
#include "game/menus/ExitScript.h"

#include "platform/Game.h"

namespace ch {

void ExitScript::exitGame() {
    game().quit();
}

}  // namespace ch
