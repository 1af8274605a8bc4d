/*
 * Switches one object on or off by comparing a stored integer.
 */
#include "game/menus/ChoiceMark.h"

#include "platform/Game.h"

namespace ch {

void ChoiceMark::onAfterFrame() {
    if (mark != nullptr) {
        mark->setActive(read(game().store(), key) == value);
    }
}

}  // namespace ch
