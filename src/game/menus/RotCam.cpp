/*
 * Spins its object about its y axis by game time, with a position ease in one scene.
 */
#include "game/menus/RotCam.h"

#include "platform/Game.h"
#include "platform/SceneId.h"
#include "platform/Time.h"

namespace ch {

void RotCam::onFrame() {
    const float dt = game().time().deltaTime();
    object().rotateLocal(Vec3(0.0f, 1.0f, 0.0f), speed * dt);
    if (game().sceneIndex() == toIndex(SceneId::MainMenu) && camPos != nullptr) {
        // Moves by the fraction dt of what remains, slowing as it nears.
        object().setPosition(lerpClamped(object().position(), camPos->position(), dt));
    }
}

}  // namespace ch
