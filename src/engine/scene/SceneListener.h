#pragma once

namespace ch {

class Component;
class SceneObject;

/// Engine parts that keep their own view of a scene's components (physics, renderer) listen to
/// components coming and going. Called on the main thread, during the frame.
class SceneListener {
  public:
    virtual ~SceneListener() = default;
    virtual void componentAdded(Component& component) = 0;
    /// The component is out of play from now on (removed, or its object destroyed); it is freed
    /// at the end of the frame.
    virtual void componentRemoved(Component& component) = 0;
};

}  // namespace ch
