#pragma once

#include <string_view>

#include "platform/Component.h"
#include "platform/SceneObject.h"
#include "platform/Task.h"

namespace ch {

/// Base of the game's behaviour classes. The engine runs, for every live behaviour of the scene
/// in scene order: the creation step once when the scene starts (or at once for a behaviour
/// added later), the frame step once per frame, the after-frame step once per frame after all
/// frame steps, and the contact handlers after each physics step that reports a contact.
///
/// A switched-off behaviour (setEnabled(false)) or one on an inactive object gets no steps and
/// no contacts; its timed tasks keep running.
class Behaviour : public Component {
  public:
    virtual void onCreate() {}
    virtual void onFrame() { wantsFrame_ = false; }
    virtual void onAfterFrame() { wantsAfterFrame_ = false; }
    /// This object's solid body started touching `other`'s (one side is physics-driven).
    virtual void onCollisionEnter(SceneObject& other) { (void)other; }
    /// A trigger volume and another collider started to overlap; `other` is the other side.
    virtual void onTriggerEnter(SceneObject& other) { (void)other; }

    /// Starts a timed task owned by this behaviour: it runs up to its first wait now and ends
    /// when it returns, when stopAllTasks() is called, or when the object or the scene goes.
    void start(Task task);
    /// Ends every timed task of this behaviour, also the one that is calling it (that one ends
    /// when it next waits or returns).
    void stopAllTasks();

    /// The scene object with that name (the first made, active or not), or nullptr.
    SceneObject* find(std::string_view name) const;
    /// The first T on the object named `objectName`, or nullptr.
    template <class T>
    T* findComponent(std::string_view objectName) const {
        SceneObject* o = find(objectName);
        return o ? o->get<T>() : nullptr;
    }
    /// The first T on the object named `objectName`, for a behaviour that cannot work without
    /// it: call it at creation and keep the result. When it is missing, one log line says so
    /// and the behaviour is switched off (no steps, no contacts), so its steps never see it
    /// missing.
    template <class T>
    T* require(std::string_view objectName) {
        T* found = findComponent<T>(objectName);
        if (found == nullptr) {
            switchOffFor(objectName);
        }
        return found;
    }
    /// Writes one line to the engine's diagnostic log.
    void log(std::string_view line) const;

  private:
    friend class EngineAccess;
    void switchOffFor(std::string_view missingName);
    // The engine's: whether the class overrides the step (learnt from the first call).
    bool wantsFrame() const { return wantsFrame_; }
    bool wantsAfterFrame() const { return wantsAfterFrame_; }

    bool wantsFrame_ = true;
    bool wantsAfterFrame_ = true;
};

}  // namespace ch
