/*
 * Fades a group by 0.05 a frame in one chosen scene, then hides the panel at opacity 0.
 */
#include "game/menus/FadeOut.h"

#include "platform/Game.h"

namespace ch {

void FadeOut::onFrame() {
    if (cg == nullptr) {
        return;
    }
    if (game().sceneIndex() == bolumSayisi) {
        cg->setOpacity(cg->opacity() - 0.05f);
    }
    if (cg->opacity() == 0.0f && panel != nullptr) {
        panel->setActive(false);
    }
}

}  // namespace ch
