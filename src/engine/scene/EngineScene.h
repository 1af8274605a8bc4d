#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/SceneListener.h"
#include "engine/tasks/TaskScheduler.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace ch {

class Behaviour;

/// The engine's scene: owns the objects in creation order, keeps the behaviours in scene order,
/// runs the timed tasks and applies destruction at the end of the frame.
class EngineScene final : public Scene {
  public:
    EngineScene(Game& game, int index);
    ~EngineScene() override;

    int index() const override { return index_; }
    Game& game() const override { return *game_; }
    SceneObject& create(std::string name, SceneObject* parent = nullptr) override;
    SceneObject& instantiate(const ObjectTemplate& templ, Vec3 position, Quat rotation) override;
    SceneObject* find(std::string_view name) const override;
    std::vector<SceneObject*> objects() const override;
    void startTask(Behaviour& owner, Task task) override;
    void stopTasks(Behaviour& owner) override;

    void addListener(SceneListener& listener);
    void removeListener(SceneListener& listener);

    /// Runs the creation steps of every behaviour in scene order; later additions run theirs at
    /// once. Called once when the scene starts.
    void start();
    bool started() const { return started_; }

    /// Behaviours in scene order. Entries of removed behaviours become nullptr; walk by index,
    /// since steps may add behaviours.
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    TaskScheduler& tasks() { return tasks_; }

    /// Frame step 9, first half: frees destroyed objects and removed components.
    void endOfFrame();
    /// Number of objects held (destroyed ones included until the end of the frame).
    std::size_t objectCount() const { return objects_.size(); }
    /// The objects held, in creation order, without a copy (objects() makes one): destroyed
    /// ones are included until the end of the frame, so a walk skips them.
    const std::vector<std::unique_ptr<SceneObject>>& held() const { return objects_; }

  protected:
    void componentAdded(Component& component) override;
    void componentRemoved(Component& component) override;
    void objectDestroyed(SceneObject& object) override;

  private:
    void retire(Component& component);

    Game* game_;
    int index_;
    bool started_ = false;
    bool ending_ = false;
    std::uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Behaviour*> behaviours_;
    std::vector<SceneListener*> listeners_;
    bool anyDestroyed_ = false;
    bool anyRemoved_ = false;
    TaskScheduler tasks_;
};

}  // namespace ch
