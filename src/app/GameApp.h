#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "app/AutoplayBot.h"
#include "app/MenuTour.h"
#include "app/Options.h"
#include "app/RunMode.h"
#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"

namespace ch {

class EffectsRelay;
class GameRecords;
class RunRecorder;
class SaveWatch;
class SdlAudio;
class SdlWindow;
class WindowRunner;

/// The game put together from the command line: the session (mode, bot, seed), the services
/// from the service table (ServiceTable.h), the scenes and the engine, and the mode to run them
/// in.
class GameApp {
  public:
    /// Builds everything; on a failure that must stop the program (an unusable store path)
    /// returns nullptr and sets `error` to one clear line.
    static std::unique_ptr<GameApp> create(const Options& options, std::string& error);
    ~GameApp();

    /// Runs the chosen mode; the process exit code. In the browser the window mode returns 0 at
    /// once and the frames go on in the page; `finished` hears the real exit code at the end
    /// (on the desktop too, just before run() returns).
    int run(std::function<void(int exitCode)> finished = {});

    Engine& engine() { return *engine_; }
    /// The page's whole fonts, taken once its first frame is shown (WindowRunner's); nothing
    /// without a window.
    void openFullerFonts(const std::string& directory);
    RunRecorder& recorder() { return *recorder_; }
    EngineLog& log() { return log_; }
    const SceneCatalog& catalog() const { return *catalog_; }
    const Options& options() const { return options_; }
    /// The bot when --autoplay is on, else nullptr. A frame loop calls its beforeFrame() and
    /// afterFrame() around every engine frame.
    AutoplayBot* bot() { return bot_.get(); }
    /// Runs the bot (and its menu tour) around one frame; false once it has nothing left to do.
    bool botFrame(const std::function<void()>& frame, const MenuTour::Shot& shot = {});
    /// Window mode calls it after its first swap: the assets left for later are made once the
    /// frame is on the screen, and with --stats one line tells when it was drawn.
    void firstFrameDrawn();
    /// Exit code of an autoplay session: 1 when the tour failed a step.
    int botExitCode() const { return tour_ && tour_->failed() ? 1 : 0; }
    /// The endpoint the leaderboard talks to ("" in a scenario run without a configured one).
    const std::string& scoreServerUrl() const { return engine_->config().scoreServerUrl; }
    /// Whether the game runs its own score server in the process (no remote one configured).
    bool runsLocalScoreServer() const { return localScoreServer_; }
    const Session& session() const { return session_; }
    /// Where the game keeps its cache files: the save's folder, or none where the platform keeps
    /// none or the folder did not take the asset cache (the glyphs then are not tried either, so
    /// a folder that takes nothing costs one log line).
    const std::filesystem::path& cacheFolder() const { return cacheFolder_; }

  private:
    explicit GameApp(Options options);
    int runHeadless();
    int runScenario();
    int runWindow(std::function<void(int exitCode)> finished);
    void startBot();
    /// With --state-hash: one line with the hash of the game's state (StateHash.h).
    void printStateHash();
    void reportBot();
    /// --save-replays and --replay: what the session does with recorded runs.
    bool setUpReplays();

    Options options_;
    Session session_;
    EngineLog log_;
    /// What the services need alive (the score server run in-process when no remote one is
    /// configured); let go after the engine (and its web client) has gone.
    std::vector<std::shared_ptr<void>> held_;
    bool localScoreServer_ = false;
    std::filesystem::path cacheFolder_;
    std::unique_ptr<SceneCatalog> catalog_;
    std::unique_ptr<Engine> engine_;
    /// Records every run (the engine's tap); goes before the engine.
    std::unique_ptr<RunRecorder> recorder_;
    GameRecords* records_ = nullptr;  // owned by the engine
    /// Retries the store's failed writes and shows the notice while they wait (an overlay of the
    /// engine; it refers to the engine's store, so the engine goes first).
    std::unique_ptr<SaveWatch> saveWatch_;
    std::unique_ptr<AutoplayBot> bot_;
    std::unique_ptr<MenuTour> tour_;
    std::unique_ptr<WindowRunner> window_;
    /// The window opened while the assets were made, until the window runner takes it.
    std::unique_ptr<SdlWindow> openedWindow_;
    std::string openedWindowError_;
    EffectsRelay* effects_ = nullptr;  // owned by the engine; window mode only
    SdlAudio* audio_ = nullptr;        // owned by the engine; window mode only
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
    int windowExitCode_ = 0;
    std::size_t runsReported_ = 0;
    bool firstFrameReported_ = false;
};

}  // namespace ch
