#pragma once

#include <span>

#include "engine/Overlay.h"
#include "engine/OverlayControl.h"
#include "platform/Language.h"

namespace ch {

/// The pause screen over a held game: "PAUSED" with a RESUME control, and the 3-2-1 count
/// before the game goes on again. While it shows, the engine holds the game as it does beneath
/// a rewarded video: no game time, physics, steps or tasks, and the pointer belongs to it.
/// Counted in real seconds.
class PauseScreen final : public Overlay {
  public:
    enum class State { Off, Paused, Counting };

    explicit PauseScreen(SystemLanguage language) : language_(language) {}

    /// Shows the pause screen (a count under way stops).
    void pause();
    /// From the pause screen to the count; it ends by itself.
    void resume();
    /// The back key: resumes from the pause screen; the count goes on as it is.
    void back();
    /// The window holds the game (hidden, without the focus): it counts 3-2-1 once it is back,
    /// unless the player had paused, who resumes when ready.
    void holdBegan();
    /// The window is back: a count starts over, so it is all seen.
    void holdEnded();
    /// Gone without a count (the scene changed).
    void clear();

    State state() const { return state_; }
    /// The number the count shows now (3, 2 or 1); 0 when not counting.
    int countShown() const;

    bool covering() const override { return state_ != State::Off; }
    void update(float realSeconds, std::span<const PointerEvent> events) override;
    void draw(OverlayDraw& out) const override;

    /// Real seconds each number of the count stands.
    static constexpr float kCountStep = 0.6f;
    /// Where the RESUME control sits, canvas units.
    static constexpr Vec2 kResumeCenter{0.0f, -60.0f};
    static constexpr Vec2 kResumeSize{560.0f, 160.0f};

  private:
    SystemLanguage language_;
    State state_ = State::Off;
    float counted_ = 0.0f;  // real seconds into the count
    OverlayControl resume_{kResumeCenter, kResumeSize};
};

}  // namespace ch
