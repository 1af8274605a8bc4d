/*
 * Plays the end of a run in phases, one small step per call: offerFrame brings in the offer and
 * drains its ring, infoFrame replaces the offer with the info menu, and closingFadeFrame raises
 * the cover. Each returns true once its phase is complete, so the caller has to keep calling it
 * until then.
 */
#include "game/run/EndOfRunPanels.h"

namespace ch {

namespace {
// Fill and opacity steps per frame.
constexpr float kRingStep = 0.005f;
constexpr float kClosingFadeStep = 0.01f;

void slide(SceneObject* panel, const SceneObject* goal, float deltaTime) {
    // Covers a share of the remaining distance, so the panel slows as it nears the goal: at 0.02
    // seconds a frame it moves 4% of what is left.
    if (panel != nullptr && goal != nullptr) {
        panel->setPosition(lerpClamped(panel->position(), goal->position(), 2.0f * deltaTime));
    }
}

// y and z do not count.
bool arrived(const SceneObject* panel, const SceneObject* goal) {
    // Rounding ends a slide that only creeps closer: an x of 959.8 counts as arrived at 960, while
    // 959.4 does not.
    return panel != nullptr && goal != nullptr &&
           roundToInt(panel->position().x) == roundToInt(goal->position().x);
}
}  // namespace

void EndOfRunPanels::showOutcome(const std::string& score, const Label* runCrystals, bool newBest) {
    if (parts_.scoreLabel != nullptr) {
        parts_.scoreLabel->text = score;
    }
    if (parts_.crystalLabel != nullptr && runCrystals != nullptr) {
        parts_.crystalLabel->text = runCrystals->text;
    }
    if (parts_.newBestMark != nullptr) {
        parts_.newBestMark->setActive(newBest);
    }
}

bool EndOfRunPanels::offerFrame(float deltaTime) {
    slide(parts_.inRunDisplay, parts_.hidePoint, deltaTime);
    slide(parts_.losePanel, parts_.shownPoint, deltaTime);
    slide(parts_.offerMenu, parts_.shownPoint, deltaTime);
    // The ring waits for the menu to arrive. It then loses a fixed step per call whatever
    // deltaTime is, so a full ring lasts about 200 calls.
    if (arrived(parts_.offerMenu, parts_.shownPoint)) {
        if (parts_.ring != nullptr) {
            parts_.ring->setFillAmount(parts_.ring->fillAmount() - kRingStep);
        }
        if (parts_.skipButton != nullptr) {
            parts_.skipButton->setInteractable(true);
        }
    }
    // The fill is clamped at 0, so the drain lands on it exactly.
    return parts_.ring != nullptr && parts_.ring->fillAmount() == 0.0f;
}

bool EndOfRunPanels::infoFrame(float deltaTime) {
    slide(parts_.offerMenu, parts_.hidePoint, deltaTime);
    slide(parts_.infoMenu, parts_.shownPoint, deltaTime);
    return arrived(parts_.infoMenu, parts_.shownPoint);
}

void EndOfRunPanels::putAway() {
    if (SceneObject* display = parts_.inRunDisplay) {
        // Set in one jump, undoing the slide toward hidePoint that offerFrame made.
        if (parts_.shownPoint != nullptr) {
            display->setPosition(parts_.shownPoint->position());
        }
        display->setActive(true);
    }
    if (parts_.parking == nullptr) {
        return;
    }
    for (SceneObject* panel : {parts_.losePanel, parts_.offerMenu, parts_.infoMenu}) {
        if (panel != nullptr) {
            panel->setPosition(parts_.parking->position());
        }
    }
}

bool EndOfRunPanels::closingFadeFrame() {
    // Without a cover the fade never reports its end; with one, a rise from clear takes about 100
    // calls.
    if (parts_.cover == nullptr) {
        return false;
    }
    // The opacity is clamped at 1, so the fade lands on it exactly.
    parts_.cover->setOpacity(parts_.cover->opacity() + kClosingFadeStep);
    return parts_.cover->opacity() == 1.0f;
}

}  // namespace ch
