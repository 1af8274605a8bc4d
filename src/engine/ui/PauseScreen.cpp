/*
 * Runs a small state machine (off, paused, counting) and fills an OverlayDraw with the panel,
 * settings page or countdown that matches it. While paused, update() turns pointer presses into
 * state changes or into calls of the scene's functions; while counting, it only adds up real time
 * until the count is over. Presses are tested against stored OverlayControls, but drawing works
 * from positions and sizes, so both take them from the same helpers and constants. Whatever
 * changes the menu or the settings rows must therefore call placeChoices() afterwards.
 */
#include "engine/ui/PauseScreen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/Palette.h"

namespace ch {

namespace {

// Spans y from 410 down to -290, which leaves room below the MENU and SETTINGS row, whose lower
// edge is at -240.
constexpr Vec2 kPanelCenter{0.0f, 60.0f};
constexpr Vec2 kPanelSize{800.0f, 700.0f};
// The settings page's panel, taller for its rows.
constexpr Vec2 kSettingsPanelCenter{0.0f, -10.0f};
constexpr Vec2 kSettingsPanelSize{820.0f, 900.0f};
constexpr int kCount = 3;  // numbers counted down

// A control as the pause screen draws it: an edge, the face, the caption.
void control(OverlayDraw& out, Vec2 center, Vec2 size, Color face, std::string caption,
             float fontSize) {
    // The radius stays 14 units short of a half circle and stops at 46: a 105-high row gets 38.5,
    // the 150-high RESUME gets 46.
    const float corner = std::min(size.y * 0.5f - 14.0f, 46.0f);
    // Pushed before the face, which covers all but a rim 3 units wide on each side.
    out.quads.push_back({center, size + Vec2(6.0f), Palette::panelEdge, corner + 4.0f});
    out.quads.push_back({center, size, face, corner});
    out.texts.push_back({std::move(caption), center, fontSize, Palette::text, true});
}
}  // namespace

void PauseScreen::pause() {
    state_ = State::Paused;
    settingsShown_ = false;
    // placeChoices() resets the other controls but not this one, so it is done here.
    resume_.reset();
    placeChoices();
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
    // The settings page also has state_ at Paused, so it is tested first; otherwise going back
    // from the page would resume the game.
    if (settingsShown()) {
        settingsShown_ = false;
        placeChoices();
    } else if (state_ == State::Paused) {
        resume(counts_);
    }
}

void PauseScreen::holdBegan() {
    if (state_ != State::Paused) {
        // Also restarts a count already under way, since resume() sets counted_ to zero.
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
    menu_ = nullptr;
    settings_.clear();
    settingRows_.clear();
    settingsShown_ = false;
    // Comes after menu_ and the settings are emptied, because the layout depends on which of them
    // are offered.
    placeChoices();
    counts_ = true;
}

void PauseScreen::setMenu(std::function<void()> menu) {
    menu_ = std::move(menu);
    placeChoices();
}

void PauseScreen::setSettings(std::vector<PauseSetting> rows) {
    // Four rows sit at y 230, 105, -20 and -145. A fifth at -270 would reach down to -322.5, over
    // BACK, whose top is at -277.5.
    if (rows.size() > static_cast<std::size_t>(kMaxSettingRows)) {
        rows.resize(static_cast<std::size_t>(kMaxSettingRows));
    }
    settings_ = std::move(rows);
    settingRows_.clear();
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        // settingRows_[i] is the press area of settings_[i]; updateSettings() uses one index for
        // both, so the two lists must keep equal length and order.
        settingRows_.emplace_back(settingRowCenter(static_cast<int>(i)), kSettingRowSize);
    }
    placeChoices();
}

// MENU and SETTINGS share the row under RESUME; either alone takes all of it.
void PauseScreen::placeChoices() {
    menuControl_.place(menuCenter(), menuSize());
    settingsControl_.place(settingsCenter(), offersMenu() ? kChoiceSize : kChoiceRowSize);
    settingsBack_.reset();
    for (OverlayControl& row : settingRows_) {
        row.reset();
    }
}

int PauseScreen::countShown() const {
    if (state_ != State::Counting) {
        return 0;
    }
    // With 0.6 s a number, 0.7 s into the count gives 3 - 1 = 2. The clamp keeps 0 for "not
    // counting", even if the division rounds up to 3 at the very end.
    return std::clamp(kCount - static_cast<int>(counted_ / kCountStep), 1, kCount);
}

Vec2 PauseScreen::menuCenter() const {
    // (560 - 270) / 2 = 145, so MENU spans x -280 to -10 and SETTINGS 10 to 280, with a gap of 20
    // between them.
    const float half = (kChoiceRowSize.x - kChoiceSize.x) * 0.5f;
    return {offersSettings() ? -half : 0.0f, kChoicesY};
}

Vec2 PauseScreen::menuSize() const {
    return offersSettings() ? kChoiceSize : kChoiceRowSize;
}

Vec2 PauseScreen::settingsCenter() const {
    const float half = (kChoiceRowSize.x - kChoiceSize.x) * 0.5f;
    return {offersMenu() ? half : 0.0f, kChoicesY};
}

void PauseScreen::updateSettings(std::span<const PointerEvent> events) {
    if (settingsBack_.pressed(events)) {
        notePress();
        settingsShown_ = false;
        placeChoices();
        return;
    }
    for (std::size_t i = 0; i < settingRows_.size(); ++i) {
        if (settingRows_[i].pressed(events)) {
            notePress();
            // A copy: the change may give the screen new rows.
            const std::function<void()> change = settings_[i].change;
            if (change) {
                change();
            }
            // Ends the loop at the first pressed row; after change() the row lists may be
            // different ones.
            return;
        }
    }
}

void PauseScreen::update(float realSeconds, std::span<const PointerEvent> events) {
    if (state_ == State::Paused) {
        if (settingsShown_) {
            updateSettings(events);
            return;
        }
        if (resume_.pressed(events)) {
            notePress();
            // The count gets no time from this frame: the branch returns below, and counting
            // starts with the next update().
            resume(counts_);
        } else if (menu_ && menuControl_.pressed(events)) {
            notePress();
            // The scene leaves from a game that goes on no more: nothing is counted, and the
            // change of scene comes at the end of this frame.
            state_ = State::Off;
            // A copy, because the action may reach setMenu() or clear(), which would replace menu_
            // while it is still running.
            const std::function<void()> leave = menu_;
            leave();
        } else if (offersSettings() && settingsControl_.pressed(events)) {
            notePress();
            settingsShown_ = true;
            placeChoices();
        }
        return;
    }
    if (state_ == State::Counting) {
        // A negative time step counts as zero, so the count never runs backwards.
        counted_ += std::max(0.0f, realSeconds);
        // Three numbers of 0.6 s each, so the game goes on after 1.8 s.
        if (counted_ >= kCountStep * static_cast<float>(kCount)) {
            state_ = State::Off;
        }
    }
}

void PauseScreen::draw(OverlayDraw& out) const {
    const bool turkish = language_ == SystemLanguage::Turkish;
    if (state_ == State::Paused && settingsShown_) {
        drawSettings(out, turkish);
        return;
    }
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
        if (offersSettings()) {
            // The same choice of size as in placeChoices(); change both together, or the drawn box
            // and the area that takes presses would differ.
            control(out, settingsCenter(), offersMenu() ? kChoiceSize : kChoiceRowSize,
                    Palette::overlayQuietButton, turkish ? "AYARLAR" : "SETTINGS",
                    offersMenu() ? 48.0f : 56.0f);
        }
        return;
    }
    if (state_ == State::Counting) {
        out.quads.push_back({Vec2(0.0f), Vec2(1080.0f, 1920.0f), Palette::countdownShade, 0.0f});
        // Each number swells in as it comes.
        const float into = std::fmod(counted_, kCountStep) / kCountStep;
        // Goes from 420 at the start of a number towards 300 at its end: at 0.75 s, `into` is 0.25
        // and the size 390.
        const float size = 300.0f + 120.0f * (1.0f - into);
        out.texts.push_back(
            {std::to_string(countShown()), Vec2(0.0f, 220.0f), size, Palette::panelEdge, true});
        out.texts.push_back(
            {turkish ? "HAZIR OL" : "GET READY", Vec2(0.0f, -20.0f), 60.0f, Palette::text, true});
    }
}

void PauseScreen::drawSettings(OverlayDraw& out, bool turkish) const {
    out.quads.push_back({Vec2(0.0f), Vec2(1080.0f, 1920.0f), Palette::overlayShade, 0.0f});
    out.quads.push_back(
        {kSettingsPanelCenter, kSettingsPanelSize + Vec2(8.0f), Palette::panelEdge, 40.0f});
    out.quads.push_back({kSettingsPanelCenter, kSettingsPanelSize, Palette::overlayPanel, 36.0f});
    out.texts.push_back(
        {turkish ? "AYARLAR" : "SETTINGS", Vec2(0.0f, 360.0f), 90.0f, Palette::panelEdge, true});
    for (std::size_t i = 0; i < settings_.size(); ++i) {
        const PauseSetting& row = settings_[i];
        // The caption is asked for at every draw, so it follows the language and any value the row
        // shows; a row without a caption function is drawn blank.
        control(out, settingRowCenter(static_cast<int>(i)), kSettingRowSize,
                Palette::overlayQuietButton, row.caption ? row.caption(language_) : std::string(),
                48.0f);
    }
    control(out, kSettingsBackCenter, kSettingsBackSize, Palette::overlayButton,
            turkish ? "GERİ" : "BACK", 56.0f);
}

}  // namespace ch
