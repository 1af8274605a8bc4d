#include "game/run/RunCheer.h"

#include <algorithm>
#include <cmath>

#include "game/progression/StoreKeys.h"
#include "game/run/Player.h"
#include "platform/Game.h"
#include "platform/MeshRenderer.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace ch {

namespace {
// The best score's line shows this far ahead of the ball at most, and this far behind it once
// passed, world units.
constexpr float kLineAhead = 160.0f;
constexpr float kLineBehind = 25.0f;
// The score per unit of the course is measured over this much of it at least, world units.
constexpr float kMeasureFrom = 10.0f;
// The line eases toward the place the score's pace gives, this share of the way each second.
constexpr float kLineEase = 4.0f;
// A landing's flash swells to this size of the platform's outline.
constexpr float kFlashSwell = 0.35f;

bool inPlay(RunPhase phase) {
    return phase == RunPhase::Starting || phase == RunPhase::Running || phase == RunPhase::Flying;
}

// Every bar of a frame glows at `alpha` (0 to 1) of its full light.
void glow(SceneObject& frame, float alpha) {
    for (SceneObject* bar : frame.children()) {
        if (auto* mesh = bar->get<MeshRenderer>()) {
            mesh->material.color.a = alpha;
        }
    }
}

// 1 while a message stands, falling to 0 over the fade after it.
float opacityAt(float age, float stands) {
    if (age < 0.0f) {
        return 0.0f;
    }
    return std::clamp(1.0f - (age - stands) / RunCheer::kFadeSeconds, 0.0f, 1.0f);
}
}  // namespace

std::string RunCheer::praiseFor(int streak, SystemLanguage language) {
    const bool turkish = language == SystemLanguage::Turkish;
    switch (streak) {
        case 10:
            return turkish ? "GÜZEL!" : "NICE!";
        case 25:
            return turkish ? "HARİKA!" : "GREAT!";
        case 50:
            return turkish ? "MUHTEŞEM!" : "AMAZING!";
        case 75:
            return turkish ? "İNANILMAZ!" : "INCREDIBLE!";
        default:
            break;
    }
    if (streak >= 100 && streak % 50 == 0) {
        return turkish ? "DURDURULAMAZ!" : "UNSTOPPABLE!";
    }
    return "";
}

std::string RunCheer::inARow(int streak, SystemLanguage language) {
    return language == SystemLanguage::Turkish ? "ÜST ÜSTE " + std::to_string(streak)
                                               : std::to_string(streak) + " IN A ROW";
}

std::string RunCheer::newBestText(SystemLanguage language) {
    return language == SystemLanguage::Turkish ? "YENİ REKOR!" : "NEW BEST!";
}

bool RunCheer::bestLineShown() const {
    return bestLine != nullptr && bestLine->activeSelf();
}

void RunCheer::onCreate() {
    best_ = read(game().store(), kCurrentHighScore);
    praiseSize_ = praiseWord != nullptr ? praiseWord->fontSize : 0.0f;
    newBestSize_ = newBestWord != nullptr ? newBestWord->fontSize : 0.0f;
    finalSize_ = finalNewBest != nullptr ? finalNewBest->fontSize : 0.0f;
    for (SceneObject* o : {landingFlash, bestLine}) {
        if (o != nullptr) {
            o->setActive(false);
        }
    }
    for (PanelGroup* g : {praise, newBest}) {
        if (g != nullptr) {
            g->setOpacity(0.0f);
        }
    }
}

void RunCheer::onFrame() {
    if (player == nullptr) {
        return;
    }
    const float dt = game().time().unscaledDeltaTime();
    const RunPhase phase = player->phase();
    if (!inPlay(phase)) {
        // A run of landings is one the ball is in play for: a loss or a second chance ends it
        // (what shows already fades as it would).
        streak_ = 0;
    }
    if (player->takeMoney != money_) {
        money_ = player->takeMoney;
        landed();
    }
    const float ballZ = player->object().position().z;
    followBest(ballZ, player->takeScore, dt);

    // The flash swells and fades.
    if (landingFlash != nullptr && flashAge_ >= 0.0f) {
        flashAge_ += dt;
        const float t = std::clamp(flashAge_ / kFlashSeconds, 0.0f, 1.0f);
        const float swell = 1.0f + kFlashSwell * std::sqrt(t);
        landingFlash->setLocalScale({swell, swell, 1.0f});
        glow(*landingFlash, (1.0f - t) * (1.0f - t));
        if (t >= 1.0f) {
            landingFlash->setActive(false);
            flashAge_ = -1.0f;
        }
    }
    if (praiseAge_ >= 0.0f) {
        praiseAge_ += dt;
    }
    if (newBestAge_ >= 0.0f) {
        newBestAge_ += dt;
    }
    fadeIn(praise, praiseWord, praiseAge_, kPraiseSeconds, praiseSize_);
    fadeIn(newBest, newBestWord, newBestAge_, kNewBestSeconds, newBestSize_);

    // The final card's NEW BEST beats, twice a second.
    if (finalNewBest != nullptr) {
        if (finalNewBest->object().activeInHierarchy()) {
            heartbeat_ += dt;
            const float beat = std::pow(std::sin(heartbeat_ * 3.14159265f * 2.0f), 2.0f);
            finalNewBest->fontSize = finalSize_ * (1.0f + 0.14f * beat);
        } else {
            heartbeat_ = 0.0f;
            finalNewBest->fontSize = finalSize_;
        }
    }
}

void RunCheer::landed() {
    const SceneObject& ball = player->object();
    // The platform under the ball: the nearest of the course's.
    const SceneObject* platform = nullptr;
    float nearest = 0.0f;
    if (column != nullptr) {
        for (const SceneObject* o : column->children()) {
            if (o->compareTag("ground") && o->activeInHierarchy()) {
                const Vec3 d = o->position() - ball.position();
                const float distance = dot(d, d);
                if (platform == nullptr || distance < nearest) {
                    platform = o;
                    nearest = distance;
                }
            }
        }
    }
    if (platform != nullptr && landingFlash != nullptr) {
        landingFlash->setActive(true);
        landingFlash->setPose(platform->position(), platform->rotation());
        landingFlash->setLocalScale(Vec3(1.0f));
        glow(*landingFlash, 1.0f);
        flashAge_ = 0.0f;
        if (landingSparks != nullptr) {
            landingSparks->play();
        }
    }
    if (!inPlay(player->phase())) {
        return;
    }
    ++streak_;
    const std::string word = praiseFor(streak_, game().language());
    if (!word.empty() && praiseWord != nullptr) {
        praiseWord->text = word;
        if (praiseCount != nullptr) {
            praiseCount->text = inARow(streak_, game().language());
        }
        praiseAge_ = 0.0f;
    }
}

void RunCheer::followBest(float ballZ, float score, float realSeconds) {
    if (bestLine == nullptr || best_ <= 0.0f) {
        return;
    }
    const RunPhase phase = player->phase();
    if (!passed_ && score > best_) {
        // The ball passes the line now: it stands where the ball is, whatever it guessed.
        passed_ = true;
        lineZ_ = std::min(lineSet_ ? lineZ_ : ballZ, ballZ);
        lineSet_ = true;
        newBestAge_ = 0.0f;
        if (newBestWord != nullptr) {
            newBestWord->text = newBestText(game().language());
        }
        if (bestSparks != nullptr) {
            bestSparks->object().setPosition(player->object().position());
            bestSparks->play();
        }
    } else if (!passed_ && inPlay(phase) && phase != RunPhase::Starting) {
        if (!measuring_) {
            measuring_ = true;
            startZ_ = ballZ;
            startScore_ = score;
        }
        // The score the course has given per unit so far, and where the best comes at that pace.
        const float travelled = ballZ - startZ_;
        const float gained = score - startScore_;
        if (travelled >= kMeasureFrom && gained > 0.0f) {
            // NEW BEST comes with the first tick above the best: a point past it.
            const float target =
                ballZ + (std::max(0.0f, best_ - score) + 1.0f) * travelled / gained;
            lineZ_ = lineSet_ ? lineZ_ + (target - lineZ_) * std::min(1.0f, kLineEase * realSeconds)
                              : target;
            // Not passed yet, it is never behind the ball.
            lineZ_ = std::max(lineZ_, ballZ);
            lineSet_ = true;
        }
    }
    const bool near = lineSet_ && lineZ_ - ballZ < kLineAhead && ballZ - lineZ_ < kLineBehind;
    bestLine->setActive(near);
    if (near) {
        // Round the column, turned as it is turned.
        const Vec3 at = column != nullptr ? column->position() : Vec3(0.0f);
        bestLine->setPose({at.x, at.y, lineZ_}, column != nullptr ? column->rotation() : Quat{});
    }
}

void RunCheer::fadeIn(PanelGroup* group, Label* word, float shown, float stands, float baseSize) {
    if (group == nullptr) {
        return;
    }
    group->setOpacity(opacityAt(shown, stands));
    if (word != nullptr && shown >= 0.0f) {
        // It springs in: a little large at first, settling within a fifth of a second.
        const float settle = std::clamp(shown / 0.2f, 0.0f, 1.0f);
        word->fontSize = baseSize * (1.0f + 0.35f * (1.0f - settle) * (1.0f - settle));
    }
}

}  // namespace ch
