#pragma once

namespace ch {

class SceneObject;
class Scene;
class Game;

/// Base of everything attached to a scene object: behaviours, physics parts, renderers and
/// widgets. A component is owned by its object and lives until the object is destroyed or the
/// component is removed (at the end of the frame).
class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    /// The object this component is attached to; valid for the component's whole life.
    SceneObject& object() const { return *owner_; }
    Scene& scene() const;
    Game& game() const;

    /// A switched-off component keeps its data but takes no part in the frame (no steps, no
    /// contacts, not drawn). Components start switched on.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    /// Switched on, not removed, and its object active in the hierarchy.
    bool isLive() const;

    /// True once remove() was asked for; the component goes at the end of the frame.
    bool removed() const { return removed_; }

  private:
    friend class SceneObject;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool removed_ = false;
};

}  // namespace ch
