#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/ObjectTemplate.h"
#include "platform/Task.h"

namespace ch {

class Game;
class SceneObject;
class Component;
class Behaviour;

/// The objects of the loaded scene. One Scene exists per loaded scene; ending it destroys every
/// object, behaviour and timed task in it. Implemented by the engine.
class Scene {
  public:
    virtual ~Scene() = default;

    /// 0 main menu, 1 run, 2 market, 3 leaderboard, 4 upgrade shop.
    virtual int index() const = 0;
    virtual Game& game() const = 0;

    /// A new empty object at the origin, active, under `parent` (nullptr: the root).
    virtual SceneObject& create(std::string name, SceneObject* parent = nullptr) = 0;
    /// A copy of `templ` named templ.name() + "(Clone)" at the given world pose, at the root.
    virtual SceneObject& instantiate(const ObjectTemplate& templ, Vec3 position, Quat rotation) = 0;
    /// The first object made with that name, active or not and not destroyed, or nullptr.
    virtual SceneObject* find(std::string_view name) const = 0;
    /// Every object not destroyed, in creation order.
    virtual std::vector<SceneObject*> objects() const = 0;

    /// Timed tasks (see Behaviour::start).
    virtual void startTask(Behaviour& owner, Task task) = 0;
    virtual void stopTasks(Behaviour& owner) = 0;

  protected:
    friend class SceneObject;
    // Called by SceneObject as components come and go and objects are marked for destruction.
    virtual void componentAdded(Component& component) = 0;
    virtual void componentRemoved(Component& component) = 0;
    virtual void objectDestroyed(SceneObject& object) = 0;
};

}  // namespace ch
