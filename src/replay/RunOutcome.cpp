#include "replay/RunOutcome.h"

#include "engine/Engine.h"
#include "game/run/Player.h"
#include "platform/SceneObject.h"

namespace ch {

RunOutcome RunOutcome::of(Engine& engine) {
    SceneObject* ball = engine.scene().find("Balls");
    const Player* player = ball != nullptr ? ball->get<Player>() : nullptr;
    if (player == nullptr) {
        return {};
    }
    return {true, player->takeScore, player->runLost()};
}

}  // namespace ch
