#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/Overlay.h"
#include "engine/OverlayControl.h"
#include "platform/Language.h"
#include "platform/PauseSetting.h"

namespace ch {

/// The pause screen over a held game: "PAUSED" with RESUME and, where the scene offers them,
/// MENU and SETTINGS (a page of the scene's setting rows and BACK, over the same held game), and
/// the 3-2-1 count before a live game goes on again. While it shows, the
/// engine holds the game as it does beneath a rewarded video: no game time, physics, steps or
/// tasks, and the pointer belongs to it. Counted in real seconds.
class PauseScreen final : public Overlay {
  public:
    enum class State { Off, Paused, Counting };

    /// `language` is read at each draw, so a change of language shows at once; it must outlive
    /// the screen.
    explicit PauseScreen(const SystemLanguage& language) : language_(language) {}

    /// Shows the pause screen (a count under way stops).
    void pause();
    /// From the pause screen on: counting 3-2-1 when `count`, else at once.
    void resume(bool count);
    /// The back key: resumes from the pause screen, as RESUME does (from the settings page, goes
    /// back to it); the count goes on as it is.
    void back();
    /// The window holds the game (hidden, without the focus): it counts 3-2-1 once it is back,
    /// unless the player had paused, who resumes when ready.
    void holdBegan();
    /// The window is back: a count starts over, so it is all seen.
    void holdEnded();
    /// Gone without a count (the scene changed), and the scene's choices with it.
    void clear();

    /// Whether going on counts 3-2-1 first: the game is live (a run under way). When it is not,
    /// RESUME goes on at once and nothing is counted over a game that stands still anyway.
    void setCounts(bool counts) { counts_ = counts; }
    /// MENU's action; none leaves MENU out. Cleared with the scene.
    void setMenu(std::function<void()> menu);
    bool offersMenu() const { return static_cast<bool>(menu_); }
    /// The settings page's rows; none leaves SETTINGS out. Cleared with the scene.
    void setSettings(std::vector<PauseSetting> rows);
    bool offersSettings() const { return !settings_.empty(); }
    /// Whether the settings page shows (over a paused game).
    bool settingsShown() const { return state_ == State::Paused && settingsShown_; }

    State state() const { return state_; }
    /// The number the count shows now (3, 2 or 1); 0 when not counting.
    int countShown() const;

    bool covering() const override { return state_ != State::Off; }
    void update(float realSeconds, std::span<const PointerEvent> events) override;
    void draw(OverlayDraw& out) const override;

    /// Real seconds each number of the count stands.
    static constexpr float kCountStep = 0.6f;
    /// Where the controls sit, canvas units: RESUME, and the row of the scene's choices under it
    /// (MENU alone takes the whole row).
    static constexpr Vec2 kResumeCenter{0.0f, 20.0f};
    static constexpr Vec2 kResumeSize{560.0f, 150.0f};
    static constexpr float kChoicesY = -180.0f;
    static constexpr Vec2 kChoiceRowSize{560.0f, 120.0f};
    /// The rectangle of MENU (centre, size) in canvas units: the whole row alone, its left half
    /// beside SETTINGS, which takes the right half.
    Vec2 menuCenter() const;
    Vec2 menuSize() const;
    Vec2 settingsCenter() const;
    Vec2 settingsSize() const { return kChoiceSize; }
    /// The settings page: row `i` (from the top) and BACK, canvas units.
    static Vec2 settingRowCenter(int i) {
        return {0.0f, kFirstSettingY - kSettingStep * static_cast<float>(i)};
    }
    static constexpr Vec2 kSettingRowSize{680.0f, 105.0f};
    static constexpr Vec2 kSettingsBackCenter{0.0f, -330.0f};
    static constexpr Vec2 kSettingsBackSize{400.0f, 105.0f};
    /// Rows the page has room for; more are left out.
    static constexpr int kMaxSettingRows = 4;

  private:
    static constexpr Vec2 kChoiceSize{270.0f, 120.0f};
    static constexpr float kFirstSettingY = 230.0f;
    static constexpr float kSettingStep = 125.0f;

    void placeChoices();
    void updateSettings(std::span<const PointerEvent> events);
    void drawSettings(OverlayDraw& out, bool turkish) const;

    const SystemLanguage& language_;
    State state_ = State::Off;
    bool counts_ = true;
    float counted_ = 0.0f;  // real seconds into the count
    std::function<void()> menu_;
    OverlayControl resume_{kResumeCenter, kResumeSize};
    OverlayControl menuControl_{{0.0f, kChoicesY}, kChoiceRowSize};
    std::vector<PauseSetting> settings_;
    bool settingsShown_ = false;
    OverlayControl settingsControl_{{0.0f, kChoicesY}, kChoiceSize};
    std::vector<OverlayControl> settingRows_;
    OverlayControl settingsBack_{kSettingsBackCenter, kSettingsBackSize};
};

}  // namespace ch
