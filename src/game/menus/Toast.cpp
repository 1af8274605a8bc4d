/*
 * One countdown covers both the opaque time and the fade, and the opacity is worked out from it
 * each frame.
 */
#include "game/menus/Toast.h"

#include <algorithm>

#include "platform/Game.h"
#include "platform/Time.h"

namespace ch {

void Toast::show() {
    left_ = seconds + fadeSeconds;
    if (group != nullptr) {
        group->setOpacity(1.0f);
    }
}

void Toast::onFrame() {
    if (!showing()) {
        return;
    }
    left_ = std::max(0.0f, left_ - game().time().unscaledDeltaTime());
    if (group != nullptr) {
        // Above fadeSeconds the ratio is capped at 1; with 0.2 of 0.4 s left it is 0.5.
        group->setOpacity(std::min(1.0f, left_ / fadeSeconds));
    }
}

}  // namespace ch
