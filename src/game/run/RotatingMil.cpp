#include "game/run/RotatingMil.h"

#include "game/progression/StoreKeys.h"
#include "platform/Game.h"
#include "platform/Input.h"

namespace ch {

void RotatingMil::onCreate() {
    const float sensitivity = read(game().store(), kSensAmount);
    rotSpeed = sensitivity != 0.0f ? sensitivity * 0.5f : 25.0f;
}

void RotatingMil::onFrame() {
    const Input& input = game().input();
    if (!canControl || input.touchCount() < 1) {
        return;
    }
    if (input.touch(0).phase != TouchPhase::Moved) {
        return;
    }
    const float axis = input.axis("Mouse X");
    // A drag to the right turns the column clockwise seen from behind: its top follows the finger.
    const float degrees = -(axis * rotSpeed * 0.25f);
    object().rotateAround(object().position(), Vec3(0.0f, 0.0f, 1.0f), degrees);
}

}  // namespace ch
