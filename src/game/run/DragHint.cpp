/*
 * Swings the hand along a sine while the column can be controlled, and watches the column's
 * rotation from frame to frame. The first change seen ends the hint through finish, which stores
 * the flag onCreate reads in later runs.
 */
#include "game/run/DragHint.h"

#include <algorithm>
#include <cmath>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "game/run/RotatingMil.h"
#include "platform/Game.h"

namespace ch {

namespace {
constexpr float kTwoPi = 6.2831853f;
}  // namespace

void DragHint::onCreate() {
    done_ = read(game().store(), kDragHintDone) == 1;
    if (hand != nullptr) {
        home_ = hand->position();
        hand->setActive(false);
    }
    column_ = require<RotatingMil>(names::kColumn);
}

void DragHint::onFrame() {
    if (done_ || hand == nullptr) {
        return;
    }
    const RotatingMil* column = column_;
    // Only while a drag turns the column: not before the run begins nor after the loss.
    if (!column->canControl) {
        hand->setActive(false);
        showing_ = false;
        return;
    }
    const Quat turn = column->object().rotation();
    // Only the player's drag turns the column.
    if (showing_ && turn != columnAt_) {
        finish();
        return;
    }
    columnAt_ = turn;
    showing_ = true;
    hand->setActive(true);
    // Keeps the modulo and the division below from a period of zero or less.
    const int cycle = std::max(period, 1);
    frame_ = (frame_ + 1) % cycle;
    const float phase = kTwoPi * static_cast<float>(frame_) / static_cast<float>(cycle);
    hand->setPosition(home_ + Vec3(swing * std::sin(phase), 0.0f, 0.0f));
}

void DragHint::finish() {
    done_ = true;
    showing_ = false;
    hand->setActive(false);
    write(game().store(), kDragHintDone, 1);
}

}  // namespace ch
