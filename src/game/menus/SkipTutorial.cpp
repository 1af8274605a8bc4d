/*
 * Hides the panel at creation when its scene's stored flag is 1; otherwise a dismissal fades it
 * out over several frames and then stores that flag.
 */
#include "game/menus/SkipTutorial.h"

#include "game/progression/StoreKeys.h"
#include "platform/Game.h"
#include "platform/SceneId.h"

namespace ch {

void SkipTutorial::onCreate() {
    const int scene = game().sceneIndex();
    if (panel == nullptr) {
        return;
    }
    if (scene == toIndex(SceneId::Market) && read(game().store(), kMarketInfo) == 1) {
        panel->setActive(false);
    }
    if (scene == toIndex(SceneId::UpgradeShop) && read(game().store(), kTokenInfo) == 1) {
        panel->setActive(false);
    }
}

void SkipTutorial::skipTutorial() {
    tikladimi = true;
}

void SkipTutorial::onFrame() {
    if (!tikladimi || panelGroup == nullptr) {
        return;
    }
    panelGroup->setOpacity(panelGroup->opacity() - 0.1f);
    // The exact test relies on the opacity being clamped at 0; about ten steps lead there from 1.
    if (panelGroup->opacity() != 0.0f) {
        return;
    }
    if (panel != nullptr) {
        panel->setActive(false);
    }
    const int scene = game().sceneIndex();
    // Stored only once the fade has ended, so leaving the scene earlier keeps the panel for the
    // next visit.
    if (scene == toIndex(SceneId::Market)) {
        write(game().store(), kMarketInfo, 1);
    }
    if (scene == toIndex(SceneId::UpgradeShop)) {
        write(game().store(), kTokenInfo, 1);
    }
    tikladimi = false;
}

}  // namespace ch
