#include "engine/ui/PauseScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/Palette.h"

namespace ch {

namespace {

constexpr Vec2 kPanelCenter{0.0f, 60.0f};
constexpr Vec2 kPanelSize{800.0f, 700.0f};
constexpr int kCount = 3;  // numbers counted down

// A control as the pause screen draws it: an edge, the face, the caption.
void control(OverlayDraw& out, Vec2 center, Vec2 size, Color face, std::string caption,
             float fontSize) {
    const float corner = std::min(size.y * 0.5f - 14.0f, 46.0f);
    out.quads.push_back({center, size + Vec2(6.0f), Palette::panelEdge, corner + 4.0f});
    out.quads.push_back({center, size, face, corner});
    out.texts.push_back({std::move(caption), center, fontSize, Palette::text, true});
}
}  // namespace

void PauseScreen::pause() {
    state_ = State::Paused;
    resume_.reset();
    menuControl_.reset();
}

void PauseScreen::resume(bool count) {
    if (!count) {
        state_ = State::Off;
        return;
    }
    state_ = State::Counting;
    counted_ = 0.0f;
}

void PauseScreen::back() {
    if (state_ == State::Paused) {
        resume(counts_);
    }
}

void PauseScreen::holdBegan() {
    if (state_ != State::Paused) {
        resume(true);
    }
}

void PauseScreen::holdEnded() {
    if (state_ == State::Counting) {
        counted_ = 0.0f;
    }
}

void PauseScreen::clear() {
    state_ = State::Off;
    resume_.reset();
    menuControl_.reset();
    menu_ = nullptr;
    counts_ = true;
}

int PauseScreen::countShown() const {
    if (state_ != State::Counting) {
        return 0;
    }
    return std::clamp(kCount - static_cast<int>(counted_ / kCountStep), 1, kCount);
}

Vec2 PauseScreen::menuCenter() const {
    return {0.0f, kChoicesY};
}

Vec2 PauseScreen::menuSize() const {
    return kChoiceRowSize;
}

void PauseScreen::update(float realSeconds, std::span<const PointerEvent> events) {
    if (state_ == State::Paused) {
        if (resume_.pressed(events)) {
            notePress();
            resume(counts_);
        } else if (menu_ && menuControl_.pressed(events)) {
            notePress();
            // The scene leaves from a game that goes on no more: nothing is counted, and the
            // change of scene comes at the end of this frame.
            state_ = State::Off;
            const std::function<void()> leave = menu_;
            leave();
        }
        return;
    }
    if (state_ == State::Counting) {
        counted_ += std::max(0.0f, realSeconds);
        if (counted_ >= kCountStep * static_cast<float>(kCount)) {
            state_ = State::Off;
        }
    }
}

void PauseScreen::draw(OverlayDraw& out) const {
    const bool turkish = language_ == SystemLanguage::Turkish;
    if (state_ == State::Paused) {
        out.quads.push_back({Vec2(0.0f), Vec2(1080.0f, 1920.0f), Palette::overlayShade, 0.0f});
        out.quads.push_back({kPanelCenter, kPanelSize + Vec2(8.0f), Palette::panelEdge, 40.0f});
        out.quads.push_back({kPanelCenter, kPanelSize, Palette::overlayPanel, 36.0f});
        out.texts.push_back({turkish ? "DURAKLATILDI" : "PAUSED", Vec2(0.0f, 300.0f),
                             turkish ? 84.0f : 110.0f, Palette::panelEdge, true});
        out.texts.push_back({turkish ? "Hazır olunca devam et" : "Go on when you are ready",
                             Vec2(0.0f, 190.0f), 44.0f, Palette::textDim, false});
        control(out, kResumeCenter, kResumeSize, Palette::overlayButton,
                turkish ? "DEVAM ET" : "RESUME", 72.0f);
        if (menu_) {
            control(out, menuCenter(), menuSize(), Palette::overlayQuietButton,
                    turkish ? "MENÜ" : "MENU", 56.0f);
        }
        return;
    }
    if (state_ == State::Counting) {
        out.quads.push_back({Vec2(0.0f), Vec2(1080.0f, 1920.0f), Palette::countdownShade, 0.0f});
        // Each number swells in as it comes.
        const float into = std::fmod(counted_, kCountStep) / kCountStep;
        const float size = 300.0f + 120.0f * (1.0f - into);
        out.texts.push_back(
            {std::to_string(countShown()), Vec2(0.0f, 220.0f), size, Palette::panelEdge, true});
        out.texts.push_back(
            {turkish ? "HAZIR OL" : "GET READY", Vec2(0.0f, -20.0f), 60.0f, Palette::text, true});
    }
}

}  // namespace ch
