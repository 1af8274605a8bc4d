/*
 * Destroys ground-tagged objects as they enter the trigger and ignores all others.
 */
#include "game/course/DestroyPlatform.h"

namespace ch {

void DestroyPlatform::onTriggerEnter(SceneObject& other) {
    if (other.compareTag("ground")) {
        other.destroy();
        log("Silinecek.");
    }
}

}  // namespace ch
