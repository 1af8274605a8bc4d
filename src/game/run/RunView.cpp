/*
 * Each query reads the ball controller or its scene parts afresh and keeps no copy, so answers
 * follow the run.
 */
#include "game/run/RunView.h"

#include "game/run/Player.h"

namespace ch {

RunPhase RunView::phase() const {
    return player_->phase();
}

float RunView::takeScore() const {
    return player_->takeScore;
}

std::int32_t RunView::takeMoney() const {
    return player_->takeMoney;
}

float RunView::lastTimeScale() const {
    return player_->lastTimeScale;
}

std::optional<float> RunView::target() const {
    const SceneObject* marker = player_->parts().hedef;
    return marker != nullptr ? std::optional(marker->position().z) : std::nullopt;
}

std::optional<float> RunView::flightEnd() const {
    return player_->jetpackFlightEnd();
}

std::optional<float> RunView::nextLanding() const {
    // The marker runs on ahead of a jetpack flight, which comes down where it ends.
    const std::optional<float> end = flightEnd();
    // Tests presence, not value: a flight ending at z 0 still wins over the marker. Empty when
    // there is neither.
    return end ? end : target();
}

bool RunView::startPanelShown() const {
    const PanelGroup* panel = player_->parts().startPanel;
    // A panel still fading, at 0.99 say, does not count as shown.
    return panel != nullptr && panel->opacity() == 1.0f;
}

const Button* RunView::skipButton() const {
    // Null when the scene set no such button.
    return player_->parts().skipButton;
}

}  // namespace ch
