/*
 * Keeps the scene's object tree, deriving world poses from local ones on demand. Changes to a
 * pose, parent or active flag mark the whole subtree dirty, and the next world read recomputes
 * through the parents and caches the result. Components and destroyed objects are only flagged and
 * reported to the scene here; removed components are freed by a later purge.
 */
#include "platform/SceneObject.h"

#include <algorithm>

#include "platform/Scene.h"

namespace ch {

SceneObject::SceneObject(Scene& scene, std::string name, std::uint64_t id)
    : scene_(&scene), name_(std::move(name)), id_(id) {}

SceneObject::~SceneObject() = default;

bool SceneObject::showOnly() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (o->showOnly_) {
            return true;
        }
    }
    return false;
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        // An ancestor's destroyed flag counts too, so a child is inactive as soon as its parent is
        // marked, before the marking reaches it.
        if (!o->active_ || o->destroyed_) {
            return false;
        }
    }
    return true;
}

void SceneObject::setActive(bool active) {
    if (active_ != active) {
        active_ = active;
        // Colliders and renderers look at the flag through the pose version's consumers.
        markPoseChanged();
    }
}

SceneObject* SceneObject::child(std::string_view name) const {
    for (SceneObject* c : children_) {
        if (c->name_ == name) {
            return c;
        }
    }
    return nullptr;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_ || parent == this) {
        return;
    }
    // Refuse cycles: the new parent must not sit below this object.
    for (const SceneObject* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) {
            return;
        }
    }
    // Read before the link changes, because afterwards these would be computed through the new
    // parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
    }
    if (keepWorldPose) {
        // Only position and rotation are restored; the local scale is untouched, so the world
        // scale can change with the new parent.
        setPose(worldPos, worldRot);
    } else {
        markPoseChanged();
    }
}

void SceneObject::updateWorld() const {
    if (!worldDirty_) {
        return;
    }
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        const Vec3 pp = parent_->position();
        const Quat pr = parent_->rotation();
        const Vec3 ps = parent_->lossyScale();
        // The parent's getters refresh its own cache first. With an unrotated parent at x = 10 and
        // scale 2, local x = 3 gives world x = 16.
        worldPosition_ = pp + pr * (ps * localPosition_);
        worldRotation_ = normalize(pr * localRotation_);
        worldScale_ = ps * localScale_;
    }
    worldDirty_ = false;
}

Vec3 SceneObject::position() const {
    updateWorld();
    return worldPosition_;
}

Quat SceneObject::rotation() const {
    updateWorld();
    return worldRotation_;
}

Vec3 SceneObject::lossyScale() const {
    updateWorld();
    return worldScale_;
}

void SceneObject::setPosition(Vec3 world) {
    if (parent_ == nullptr) {
        localPosition_ = world;
    } else {
        const Vec3 ps = parent_->lossyScale();
        const Vec3 local = inverse(parent_->rotation()) * (world - parent_->position());
        // Undoes the parent's scale per axis: world x = 16 under a parent at 10 with scale 2 gives
        // 3. An axis scaled to zero has no inverse, so its local coordinate becomes 0.
        localPosition_ = Vec3(ps.x != 0 ? local.x / ps.x : 0.0f, ps.y != 0 ? local.y / ps.y : 0.0f,
                              ps.z != 0 ? local.z / ps.z : 0.0f);
    }
    markPoseChanged();
}

void SceneObject::setRotation(Quat world) {
    world = normalize(world);
    localRotation_ = parent_ == nullptr ? world : normalize(inverse(parent_->rotation()) * world);
    markPoseChanged();
}

void SceneObject::setPose(Vec3 worldPosition, Quat worldRotation) {
    setRotation(worldRotation);
    setPosition(worldPosition);
}

void SceneObject::setLocalPosition(Vec3 local) {
    localPosition_ = local;
    markPoseChanged();
}

void SceneObject::setLocalRotation(Quat local) {
    localRotation_ = normalize(local);
    markPoseChanged();
}

void SceneObject::setLocalScale(Vec3 scale) {
    localScale_ = scale;
    markPoseChanged();
}

void SceneObject::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat turn = angleAxisDegrees(degrees, axis);
    // Half a turn about a vertical axis through x = 1 takes an object from x = 3 to x = -1.
    const Vec3 newPos = point + turn * (position() - point);
    setPose(newPos, turn * rotation());
}

void SceneObject::rotateLocal(Vec3 localAxis, float degrees) {
    // Multiplying on the right applies the turn in the object's own axes; on the left it would use
    // the parent's.
    setLocalRotation(localRotation_ * angleAxisDegrees(degrees, localAxis));
}

void SceneObject::markPoseChanged() {
    // Recursion goes only as deep as the hierarchy (a few levels), however many children the
    // column carries; it needs no list, so moving an object allocates nothing.
    worldDirty_ = true;
    // Counts up even when the cache is already dirty, so a reader comparing versions notices
    // changes made between two world reads.
    ++poseVersion_;
    for (SceneObject* child : children_) {
        child->markPoseChanged();
    }
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    // Taken before the move empties the pointer; the component itself stays at the same address.
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->componentAdded(ref);
}

void SceneObject::remove(Component& component) {
    if (component.owner_ != this || component.removed_) {
        return;
    }
    // The component stays in the list until the purge, so loops over components_ are not
    // disturbed.
    component.removed_ = true;
    scene_->componentRemoved(component);
}

void SceneObject::destroy() {
    if (destroyed_) {
        return;
    }
    destroyTree();
}

void SceneObject::destroyTree() {
    if (!destroyed_) {
        // Set before the scene is told, so a destroy() call on this object from that notification
        // returns at once.
        destroyed_ = true;
        scene_->objectDestroyed(*this);
    }
    // The last child first: the order the scene has always heard of destroyed objects in.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        (*it)->destroyTree();
    }
}

void SceneObject::purgeRemovedComponents() {
    // The remaining components keep their order, so get() still finds the same first match.
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [](const auto& c) { return c->removed(); }),
                      components_.end());
}

}  // namespace ch
