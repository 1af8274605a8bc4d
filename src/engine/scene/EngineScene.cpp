/*
 * Keeps a scene's objects, the flat list of their behaviours, the listeners and the running tasks
 * in step. Adding a component tells the listeners first, then runs a behaviour's creation step if
 * the scene has started. Removal has two stages: listeners and tasks let go at once, while
 * destroyed objects stay in memory until endOfFrame(), so pointers to them hold for the rest of
 * the frame.
 */
#include "engine/scene/EngineScene.h"

#include <algorithm>

#include "engine/EngineAccess.h"
#include "platform/Behaviour.h"
#include "platform/Game.h"
#include "platform/Time.h"

namespace ch {

EngineScene::EngineScene(Game& game, int index) : game_(&game), index_(index) {}

EngineScene::~EngineScene() {
    // From here on startTask() refuses, so a task frame being torn down cannot start another.
    ending_ = true;
    // Tasks first: their frames may refer to behaviours and objects.
    tasks_.stopAll();
    listeners_.clear();
    behaviours_.clear();
    // Children before parents is not needed: objects refer to each other only by pointer.
    objects_.clear();
}

SceneObject& EngineScene::create(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name), nextId_++));
    SceneObject& o = *objects_.back();
    if (parent != nullptr) {
        o.setParent(parent, false);
    }
    return o;
}

SceneObject& EngineScene::instantiate(const ObjectTemplate& templ, Vec3 position, Quat rotation) {
    SceneObject& o = create(templ.name() + "(Clone)");
    // Placed before dressing, so whatever dress() sets off already finds the object at its pose.
    o.setPose(position, rotation);
    templ.dress(o);
    return o;
}

// Among equal names the oldest object wins; null when no living object matches.
SceneObject* EngineScene::find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (!o->destroyed() && o->name() == name) {
            return o.get();
        }
    }
    return nullptr;
}

std::vector<SceneObject*> EngineScene::objects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_) {
        if (!o->destroyed()) {
            out.push_back(o.get());
        }
    }
    return out;
}

void EngineScene::startTask(Behaviour& owner, Task task) {
    if (ending_ || owner.removed() || owner.object().destroyed()) {
        return;
    }
    tasks_.start(owner, std::move(task), game_->time().frameCount());
}

void EngineScene::stopTasks(Behaviour& owner) {
    tasks_.stop(owner);
}

void EngineScene::addListener(SceneListener& listener) {
    listeners_.push_back(&listener);
    // A listener joining late learns of what is already there.
    for (const auto& o : objects_) {
        for (const auto& c : o->components()) {
            if (!c->removed() && !o->destroyed()) {
                listener.componentAdded(*c);
            }
        }
    }
}

void EngineScene::removeListener(SceneListener& listener) {
    std::erase(listeners_, &listener);
}

void EngineScene::start() {
    if (started_) {
        return;
    }
    started_ = true;
    // By index, with the size read afresh each time: onCreate() may add behaviours, and a growing
    // vector would invalidate iterators.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b != nullptr && !b->removed() && !b->object().destroyed()) {
            b->onCreate();
        }
    }
}

void EngineScene::componentAdded(Component& component) {
    for (SceneListener* l : listeners_) {
        l->componentAdded(component);
    }
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        behaviours_.push_back(b);
        if (started_) {
            b->onCreate();
        }
    }
}

// Shared by removal and destruction: takes the component out of use without freeing it. A
// behaviour's pointer stays in behaviours_ until endOfFrame(), so a walk by index keeps its place.
void EngineScene::retire(Component& component) {
    for (SceneListener* l : listeners_) {
        l->componentRemoved(component);
    }
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        tasks_.stop(*b);
    }
}

void EngineScene::componentRemoved(Component& component) {
    anyRemoved_ = true;
    retire(component);
}

void EngineScene::objectDestroyed(SceneObject& object) {
    anyDestroyed_ = true;
    for (const auto& c : object.components()) {
        // A component removed earlier in the frame has been retired already; skipping it keeps
        // listeners from hearing of it twice.
        if (!c->removed()) {
            retire(*c);
        }
    }
}

void EngineScene::endOfFrame() {
    if (!anyDestroyed_ && !anyRemoved_) {
        return;
    }
    anyDestroyed_ = false;
    anyRemoved_ = false;
    auto gone = [](const Component* c) { return c->removed() || c->object().destroyed(); };
    // The list holds raw pointers, and gone() reads both the component and its object, so this has
    // to run before either is freed below.
    for (Behaviour*& b : behaviours_) {
        if (b != nullptr && gone(b)) {
            b = nullptr;
        }
    }
    std::erase(behaviours_, nullptr);
    // Detach surviving objects from destroyed parents' lists before the parents go.
    for (const auto& o : objects_) {
        // Unhooks a destroyed object from a parent that lives on, which would otherwise keep a
        // pointer to freed memory.
        if (o->destroyed() && o->parent() != nullptr && !o->parent()->destroyed()) {
            o->setParent(nullptr, false);
        }
    }
    std::erase_if(objects_, [](const auto& o) { return o->destroyed(); });
    for (const auto& o : objects_) {
        EngineAccess::purgeRemovedComponents(*o);
    }
}

}  // namespace ch
