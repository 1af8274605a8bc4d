#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/AutoplayBot.h"
#include "app/MenuTour.h"
#include "app/Options.h"
#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"
#include "server/ScoreServer.h"

namespace ch {

class EffectsRelay;
class SaveWatch;
class SdlAudio;

/// The game put together from the command line: the log, the store, the web client, the ad
/// service, the scenes and the engine, and the mode to run them in.
class GameApp {
  public:
    /// Builds everything; on a failure that must stop the program (an unusable store path)
    /// returns nullptr and sets `error` to one clear line.
    static std::unique_ptr<GameApp> create(const Options& options, std::string& error);
    ~GameApp();

    /// Runs the chosen mode; the process exit code.
    int run();

    Engine& engine() { return *engine_; }
    EngineLog& log() { return log_; }
    const SceneCatalog& catalog() const { return *catalog_; }
    const Options& options() const { return options_; }
    /// The bot when --autoplay is on, else nullptr. A frame loop calls its beforeFrame() and
    /// afterFrame() around every engine frame.
    AutoplayBot* bot() { return bot_.get(); }
    /// Runs the bot (and its menu tour) around one frame; false once it has nothing left to do.
    bool botFrame(const std::function<void()>& frame, const MenuTour::Shot& shot = {});
    /// With --stats: one line for the first frame drawn (window mode calls it after its first
    /// swap).
    void firstFrameDrawn();
    /// Exit code of an autoplay session: 1 when the tour failed a step.
    int botExitCode() const { return tour_ && tour_->failed() ? 1 : 0; }
    /// The endpoint the leaderboard talks to ("" in a scenario run without a configured one).
    const std::string& scoreServerUrl() const { return engine_->config().scoreServerUrl; }
    /// The in-process score server, or nullptr when a remote one is configured.
    const server::ScoreServer* localScoreServer() const { return scoreServer_.get(); }

  private:
    explicit GameApp(Options options);
    /// Starts the in-process score server and sets `url` to its endpoint; on a failure logs why
    /// and gives nullptr (and "" as the endpoint).
    std::unique_ptr<server::ScoreServer> startLocalScoreServer(std::string& url);
    int runHeadless();
    int runScenario();
    int runWindow();
    void startBot();
    void reportBot();

    Options options_;
    EngineLog log_;
    /// The score server run in-process when no remote one is configured; stops after the
    /// engine (and its web client) has gone.
    std::unique_ptr<server::ScoreServer> scoreServer_;
    std::unique_ptr<SceneCatalog> catalog_;
    std::unique_ptr<Engine> engine_;
    /// Retries the store's failed writes and shows the notice while they wait (an overlay of the
    /// engine; it refers to the engine's store, so the engine goes first).
    std::unique_ptr<SaveWatch> saveWatch_;
    std::unique_ptr<AutoplayBot> bot_;
    std::unique_ptr<MenuTour> tour_;
    EffectsRelay* effects_ = nullptr;  // owned by the engine; window mode only
    SdlAudio* audio_ = nullptr;        // owned by the engine; window mode only
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    std::size_t runsReported_ = 0;
    bool firstFrameReported_ = false;
};

}  // namespace ch
