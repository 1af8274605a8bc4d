/*
 * Turns a power-up's stored level into a line about what the next level gives, using the formulas
 * in PowerUpLevels.h. After each frame onAfterFrame compares level and language with the pair last
 * handled, and calls text only when one has changed.
 */
#include "game/progression/UpgradeNote.h"

#include <utility>

#include "game/progression/PowerUpLevels.h"
#include "game/progression/StoreKeys.h"
#include "game/progression/TokenSystem.h"
#include "platform/Game.h"

namespace ch {

namespace {
IntKey levelKey(PowerUpKind kind) {
    switch (kind) {
        case PowerUpKind::Jetpack:
            return kCurrentJetpack;
        case PowerUpKind::DoubleJump:
            return kCurrentDoubleJump;
        case PowerUpKind::X2Speed:
            break;
    }
    // Reached by X2Speed, whose case leaves the switch so that the function ends in a return.
    return kCurrentX2Speed;
}
}  // namespace

std::string UpgradeNote::text(PowerUpKind kind, int level, SystemLanguage language) {
    if (level < 0 || level > TokenSystem::kMaxLevel) {
        return "";
    }
    const bool top = level == TokenSystem::kMaxLevel;
    // Level 1 of x2 speed describes level 2, 2 * 2 + 10 = 14 seconds; level 8 has no next one and
    // describes itself, 26 seconds.
    const int shown = top ? level : level + 1;
    const bool turkish = language == SystemLanguage::Turkish;
    const std::string lead = top ? "MAX: " : turkish ? "Sonraki: " : "Next: ";
    switch (kind) {
        case PowerUpKind::Jetpack: {
            const std::string points = std::to_string(jetpackTickPoints(shown));
            return turkish ? lead + "uçuşta tık başına " + points + " puan"
                           : lead + points + " points a tick in flight";
        }
        case PowerUpKind::DoubleJump: {
            const std::string seconds = std::to_string(doubleJumpSeconds(shown));
            return turkish ? lead + seconds + " sn çift zıplama"
                           : lead + "double jumps for " + seconds + " s";
        }
        case PowerUpKind::X2Speed:
            break;
    }
    const std::string seconds = std::to_string(x2SpeedSeconds(shown));
    return turkish ? lead + seconds + " sn çift skor" : lead + "double score for " + seconds + " s";
}

void UpgradeNote::onAfterFrame() {
    if (note == nullptr) {
        return;
    }
    const int level = read(game().store(), levelKey(kind));
    const SystemLanguage language = game().language();
    if (level == shownLevel_ && language == shownIn_) {
        return;
    }
    // Stored even when text gives "" for a level out of range: the note then keeps its old line,
    // and no new attempt is made until the level or language changes.
    shownLevel_ = level;
    shownIn_ = language;
    if (std::string now = text(kind, level, language); !now.empty()) {
        note->text = std::move(now);
    }
}

}  // namespace ch
