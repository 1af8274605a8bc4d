/*
 * Hands the menu camera's rotor between its own orbit and the finger: a moving first touch
 * disables the orbit and turns the rotor about the y axis.
 */
#include "game/menus/ExamineBall.h"

#include "game/SceneNames.h"
#include "game/menus/RotCam.h"
#include "platform/Game.h"
#include "platform/Input.h"

namespace ch {

void ExamineBall::onCreate() {
    orbit_ = require<RotCam>(names::kCamRotor);
}

void ExamineBall::onFrame() {
    const Input& input = game().input();
    const float axis = input.axis("Mouse X");
    if (input.touchCount() == 0) {
        orbit_->setEnabled(true);
        return;
    }
    // A finger resting on the screen leaves the orbit as it was: running before a drag, held after
    // one.
    if (input.touch(0).phase != TouchPhase::Moved) {
        return;
    }
    orbit_->setEnabled(false);
    if (camRotator != nullptr) {
        camRotator->rotateAround(camRotator->position(), Vec3(0.0f, 1.0f, 0.0f), axis * 2.0f);
    }
    log("calisiyor");
}

}  // namespace ch
