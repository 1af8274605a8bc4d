#pragma once

#include <functional>
#include <memory>

#include "engine/Inset.h"
#include "engine/OverlayControl.h"
#include "engine/log/EngineLog.h"
#include "platform/Language.h"
#include "replay/ReplayEngine.h"
#include "replay/RunReplay.h"

namespace ch {

class RenderSettings;
class SceneCatalog;

/// A recorded run watched in the game: an engine of its own plays the replay (ReplayEngine) with
/// no input of the player's, at the pace it was recorded, under a REPLAY banner with a BACK
/// control; the back key ends it too, and so does the run's end, a moment after. It is the
/// game engine's inset (Engine::showInset), so the game beneath is held whole while it plays.
class ReplayTheatre final : public Inset {
  public:
    /// `catalog` must outlive it; `shown` is the render settings the window draws by (the game
    /// engine's), whose sky follows the watched run's while it plays and is given back after.
    ReplayTheatre(const SceneCatalog& catalog, RunReplay replay, SystemLanguage language,
                  RenderSettings& shown);
    ~ReplayTheatre() override;

    /// Hears how the run ended, when it did (not when the player left first).
    std::function<void(const ReplayPlayer::Ending&)> onEnded;
    /// Hears that the theatre is over (ended, left), in its last frame.
    std::function<void()> onClosed;

    // Inset
    bool frame(float realSeconds, std::span<const PointerEvent> events) override;
    EngineScene& scene() override;
    void draw(OverlayDraw& out) const override;
    void back() override { leaving_ = true; }

    /// Where the BACK control sits, canvas units.
    static constexpr Vec2 kBackCenter{-400.0f, -870.0f};
    static constexpr Vec2 kBackSize{220.0f, 110.0f};
    /// Recorded frames one frame of the window may play to keep the recorded pace.
    static constexpr int kMaxFramesPerFrame = 8;
    /// Real seconds the run's last picture stays up after its last frame, when the run scene did
    /// not end with it.
    static constexpr float kLinger = 1.5f;

  private:
    bool play(float realSeconds, std::span<const PointerEvent> events);

    RunReplay replay_;
    SystemLanguage language_;
    RenderSettings& shown_;
    const SkyMaterial* ownSky_;  // the game's sky, given back at the end
    EngineLog log_;
    std::unique_ptr<ReplayEngine> playback_;
    OverlayControl backControl_{kBackCenter, kBackSize};
    double owed_ = 0.0;  // real seconds the recorded frames are behind the window
    float linger_ = 0.0f;
    bool leaving_ = false;
    bool told_ = false;
};

}  // namespace ch
