/*
 * The press starts the timed scene change, and its flag lets the frame step run the fade
 * meanwhile.
 */
#include "game/menus/MenuTransmission.h"

#include "platform/Game.h"

namespace ch {

void MenuTransmission::Click() {
    tikladimi = true;
    start(wait());
}

Task MenuTransmission::wait() {
    co_await ch::wait(1.0f);
    game().loadScene(loadLevel);
}

void MenuTransmission::onFrame() {
    if (!tikladimi) {
        return;
    }
    if (panel != nullptr) {
        panel->setActive(true);
    }
    // The step is per frame, not per second: from 1 to 0 takes about 20 frames.
    if (guiGroup != nullptr) {
        guiGroup->setOpacity(guiGroup->opacity() - 0.05f);
    }
    if (fadeGroup != nullptr) {
        fadeGroup->setOpacity(fadeGroup->opacity() + 0.05f);
    }
}

}  // namespace ch
