#include "game/menus/ClickPlay.h"

#include "game/SceneNames.h"
#include "game/leaderboard/WhenStart.h"
#include "game/menus/RotCam.h"
#include "platform/Game.h"
#include "platform/SceneId.h"
#include "platform/Time.h"

namespace ch {

void ClickPlay::onCreate() {
    orbit_ = require<RotCam>(names::kCamRotor);
}

void ClickPlay::FadeSt() {
    play(protocol::Board::AllTime);
}

void ClickPlay::DailySt() {
    play(protocol::Board::Daily);
}

void ClickPlay::play(protocol::Board board) {
    // The ticket is asked for once, at the first press; the run does not wait for it.
    if (!basladimi) {
        if (auto* scores = findComponent<WhenStart>(names::kBoard)) {
            scores->RequestTicket(board);
        }
    }
    basladimi = true;
    log("calisti");
    start(DoFade());
}

Task ClickPlay::DoFade() {
    co_await wait(1.5f);
    fade = true;
    co_await wait(1.0f);
    oyunagec = true;
}

void ClickPlay::onFrame() {
    if (basladimi) {
        if (panel != nullptr) {
            panel->setActive(true);
        }
        orbit_->setEnabled(false);
        if (camRotor != nullptr) {
            const float t = 3.0f * game().time().deltaTime();
            camRotor->setRotation(nlerpClamped(camRotor->rotation(), Quat(1, 0, 0, 0), t));
        }
        if (guiGroup != nullptr) {
            guiGroup->setOpacity(guiGroup->opacity() - 0.05f);
        }
        if (fade && fadeGroup != nullptr) {
            fadeGroup->setOpacity(fadeGroup->opacity() + 0.01f);
        }
    }
    // Asked again every frame until the run scene has replaced the menu.
    if (oyunagec) {
        game().loadScene(toIndex(SceneId::Run));
        basladimi = false;
        fade = false;
    }
}

}  // namespace ch
