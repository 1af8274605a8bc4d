/*
 * Reaches the scene and the game through the owning object, so owner_ must be set before either is
 * asked for.
 */
#include "platform/Component.h"

#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace ch {

Scene& Component::scene() const {
    return owner_->scene();
}

Game& Component::game() const {
    return owner_->scene().game();
}

bool Component::isLive() const {
    return enabled_ && !removed_ && owner_->activeInHierarchy();
}

}  // namespace ch
