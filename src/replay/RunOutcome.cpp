/*
 * Reads score and loss through the Player on the loaded scene's ball; without that object or
 * component the defaults are returned, with inRun false.
 */
#include "replay/RunOutcome.h"

#include "engine/Engine.h"
#include "game/SceneNames.h"
#include "game/run/Player.h"
#include "game/run/RunView.h"
#include "platform/SceneObject.h"

namespace ch {

RunOutcome RunOutcome::of(Engine& engine) {
    SceneObject* ball = engine.scene().find(names::kBall);
    const Player* player = ball != nullptr ? ball->get<Player>() : nullptr;
    if (player == nullptr) {
        return {};
    }
    const RunView run(*player);
    return {true, run.takeScore(), isLost(run.phase())};
}

}  // namespace ch
