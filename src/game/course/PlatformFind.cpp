/*
 * Strips one collider from a ground-tagged object that enters the trigger.
 */
#include "game/course/PlatformFind.h"

#include "platform/Collider.h"

namespace ch {

void PlatformFind::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag("ground")) {
        return;
    }
    for (const auto& c : other.components()) {
        // Colliders already marked removed are skipped; the first live one goes and any further
        // one stays.
        if (auto* collider = dynamic_cast<Collider*>(c.get());
            collider != nullptr && !collider->removed()) {
            other.remove(*collider);
            return;
        }
    }
}

}  // namespace ch
