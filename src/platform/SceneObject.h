#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace ch {

class Scene;

/// An object of the running scene: a name, a tag, an active flag, a place in the hierarchy, a
/// pose and its components. Objects are made by their Scene (Scene::create, Scene::instantiate)
/// and owned by it; a pointer to one stays valid until the end of the frame in which it is
/// destroyed, or until the scene ends.
///
/// Poses: positions are in world units for 3D objects and in canvas units (1080 x 1920, origin at
/// the canvas centre, +y up) for user-interface objects; rotations are unit quaternions.
class SceneObject {
  public:
    SceneObject(Scene& scene, std::string name, std::uint64_t id);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    Scene& scene() const { return *scene_; }
    /// Creation order within the scene; never reused. Orders contacts and snapshots.
    std::uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    /// Only shows what the game computes (a word of praise, a mark on the course): nothing of
    /// the game reads it back, so the state hash leaves it out, with everything under it.
    void setShowOnly(bool on) { showOnly_ = on; }
    /// Own flag or an ancestor's.
    bool showOnly() const;

    /// Own flag only.
    bool activeSelf() const { return active_; }
    /// Own flag and every ancestor's.
    bool activeInHierarchy() const;
    void setActive(bool active);

    SceneObject* parent() const { return parent_; }
    /// Re-parents this object (nullptr: to the scene root). With keepWorldPose the world
    /// position and rotation stay as they are and the local ones are recomputed.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    const std::vector<SceneObject*>& children() const { return children_; }
    /// First direct child with that name, or nullptr.
    SceneObject* child(std::string_view name) const;

    // Pose. World values are derived from the local ones through the parents.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    void setPose(Vec3 worldPosition, Quat worldRotation);
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 local);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat local);
    /// Drawing scale only; physics shapes take their sizes from their colliders.
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 scale);
    Vec3 lossyScale() const;
    /// Turns the object about the world line through `point` along `axis`, moving it too.
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    /// Turns the object about one of its own axes (axis in local coordinates), in place.
    void rotateLocal(Vec3 localAxis, float degrees);
    /// Changes whenever this object's world pose may have changed (also through a parent).
    std::uint64_t poseVersion() const { return poseVersion_; }

    /// Attaches a new component and returns it. Adding a behaviour to an object of a running
    /// scene runs its creation step at once.
    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }

    /// First component of type T (or derived from it) that has not been removed, or nullptr.
    template <class T>
    T* get() const {
        for (const auto& c : components_) {
            if (!c->removed()) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    return t;
                }
            }
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Takes one component out of play at once and frees it at the end of the frame.
    void remove(Component& component);

    /// Marks the object and all its descendants for destruction at the end of the frame. Until
    /// then they stay readable but take no part in the frame.
    void destroy();
    bool destroyed() const { return destroyed_; }

  private:
    friend class EngineAccess;
    // The engine's: removes components whose removal was asked for.
    void purgeRemovedComponents();

    void attach(std::unique_ptr<Component> component);
    void markPoseChanged();
    // Marks the object and everything below it destroyed, telling the scene of each.
    void destroyTree();
    void updateWorld() const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::uint64_t id_;
    bool active_ = true;
    bool destroyed_ = false;
    bool showOnly_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    std::uint64_t poseVersion_ = 1;

    mutable bool worldDirty_ = true;
    mutable Vec3 worldPosition_{0.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
};

}  // namespace ch
