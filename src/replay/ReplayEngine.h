#pragma once

#include <memory>

#include "engine/Engine.h"
#include "platform/Language.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayedAds.h"
#include "replay/RunReplay.h"

namespace ch {

class SceneCatalog;

/// An engine made to play one replay, and its player: the store holds the replay's stored values
/// and nothing of the player's own, the web client is offline (the score server's replies only
/// ever reach labels), the ads are the replay's outcomes, and only the run scene is built (the
/// scene the run's end asks for next stays empty). No window, sound or particles.
class ReplayEngine {
  public:
    /// `catalog` and `replay` must outlive it; `log` hears the run's log lines.
    ReplayEngine(const SceneCatalog& catalog, const RunReplay& replay, EngineLog& log,
                 SystemLanguage language = SystemLanguage::English);
    ~ReplayEngine();
    ReplayEngine(const ReplayEngine&) = delete;
    ReplayEngine& operator=(const ReplayEngine&) = delete;

    Engine& engine() { return *engine_; }
    ReplayedAds& ads() { return *ads_; }
    ReplayPlayer& player() { return *player_; }

  private:
    ReplayedAds* ads_ = nullptr;  // owned by the engine
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ReplayPlayer> player_;
};

}  // namespace ch
