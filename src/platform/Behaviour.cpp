/*
 * Passes a behaviour's requests on to its scene and game, handing over the behaviour itself as the
 * owner of its tasks so that stopAllTasks ends those and no other behaviour's.
 */
#include "platform/Behaviour.h"

#include "platform/Game.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace ch {

void Behaviour::start(Task task) {
    scene().startTask(*this, std::move(task));
}

void Behaviour::stopAllTasks() {
    scene().stopTasks(*this);
}

SceneObject* Behaviour::find(std::string_view name) const {
    return scene().find(name);
}

void Behaviour::switchOffFor(std::string_view missingName) {
    setEnabled(false);
    log(object().name() + ": no \"" + std::string(missingName) +
        "\" with the part it needs in this scene; switched off");
}

void Behaviour::log(std::string_view line) const {
    game().log().write(line);
}

}  // namespace ch
