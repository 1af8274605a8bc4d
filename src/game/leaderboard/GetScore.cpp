/*
 * Composes the best-score text in onCreate, which onAfterFrame runs again once the language
 * differs from the one last recorded; a new score alone rewrites nothing.
 */
#include "game/leaderboard/GetScore.h"

#include <string>

#include "game/progression/StoreKeys.h"
#include "platform/Game.h"
#include "platform/Label.h"
#include "platform/Math.h"

namespace ch {

void GetScore::onAfterFrame() {
    if (shown_ != game().language()) {
        onCreate();
    }
}

void GetScore::onCreate() {
    // Recorded before the label check, so an object without a Label is not tried again after every
    // frame.
    shown_ = game().language();
    Label* label = object().get<Label>();
    if (label == nullptr) {
        return;
    }
    const std::string caption =
        game().language() == SystemLanguage::Turkish ? "SENİN SKORUN: " : "YOUR SCORE: ";
    label->text = caption + formatGeneral(read(game().store(), kCurrentHighScore));
}

}  // namespace ch
