/*
 * Keeps the object's x and y while tracking the target's z plus zOffset.
 */
#include "content/behaviours/FollowTarget.h"

namespace ch {

void FollowTarget::follow() {
    if (target == nullptr) {
        return;
    }
    Vec3 p = object().position();
    p.z = target->position().z + zOffset;
    object().setPosition(p);
}

}  // namespace ch
