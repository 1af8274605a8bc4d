/*
 * Assembles a game session from the command-line options, runs it in one of three modes and
 * reports how it went. The factory picks the services, loads the assets, then builds the scene
 * catalog, the engine and the run recorder in that order, since each later piece holds pointers or
 * references to earlier ones. Running it installs the optional bot and replay hooks, starts the
 * first scene and hands over to the scenario, headless or window loop. Headless and window
 * sessions share the same per-frame bot step, so a bot or menu tour is driven alike in both.
 * Teardown goes the other way round, users before what they use.
 */
#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>
#include <memory>
#include <string_view>

#include "app/AssetCache.h"
#include "app/AssetJobs.h"
#include "app/FrameLoop.h"
#include "app/FrameTimes.h"
#include "app/GameRecords.h"
#include "app/ProcessFigures.h"
#include "app/RecordedAds.h"
#include "app/ReplayCommands.h"
#include "app/RunRecorder.h"
#include "app/ScenarioRunner.h"
#include "app/ServiceTable.h"
#include "app/StreamedFile.h"
#include "app/SystemLocale.h"
#include "app/WindowRunner.h"
#include "engine/ads/LocalAdService.h"
#include "engine/audio/SdlAudio.h"
#include "engine/store/SaveWatch.h"
#include "engine/window/SdlWindow.h"
#include "game/progression/StoreKeys.h"
#include "game/settings/LanguageChoice.h"
#include "replay/ReplayCodec.h"
#include "replay/StateHash.h"

namespace ch {

namespace {
// Picks the first non-empty value of flag, environment variable and built-in default. An
// environment variable set to the empty string counts as unset, so it cannot blank out the
// built-in value.
std::string setting(const char* env, const std::string& flag, const char* built) {
    if (!flag.empty()) {
        return flag;
    }
    if (const char* v = std::getenv(env); v != nullptr && v[0] != '\0') {
        return v;
    }
    return built;
}
}  // namespace

// The session is worked out from the member, not the parameter, which has been moved from by then.
// This relies on options_ being declared before session_ in the class.
GameApp::GameApp(Options options)
    : options_(std::move(options)), session_(sessionOf(options_)), log_(options_.echoLog) {}

// The order matters: the window runner, the bot and the recorder all refer to the engine, so they
// go first. The catalog is not reset here and dies with the members after this body, which keeps
// the engine's scene-building callback valid for as long as the engine lives.
GameApp::~GameApp() {
    window_.reset();
    openedWindow_.reset();
    bot_.reset();
    recorder_.reset();
    // The web client closes its connections first, so a local server stops at once.
    engine_.reset();
    held_.clear();
}

// The constructor is private, so the object is made with a plain new. If the services cannot be
// chosen, the half-built app is dropped before any engine exists and the caller gets only the
// error line.
std::unique_ptr<GameApp> GameApp::create(const Options& options, std::string& error) {
    std::unique_ptr<GameApp> app(new GameApp(options));
    ServiceSetup setup{options, app->session_, app->log_};
    setup.endpoint = setting("COLUMNHOP_SCORE_SERVER", options.scoreServer, CH_SCORE_SERVER_URL);
    if (!chooseServices(setup)) {
        error = setup.error;
        return nullptr;
    }
    app->held_ = std::move(setup.held);
    app->localScoreServer_ = setup.localScoreServer;
    app->audio_ = setup.audio;
    app->effects_ = setup.effects;
    // The ad service is the engine's overlay too (it draws its videos and hands its events over
    // in its update).
    auto& adService = static_cast<LocalAdService&>(*setup.services.ads);
    // Every event an ad hands the game is recorded with the run it reaches.
    auto recordedAds = std::make_unique<RecordedAds>(std::move(setup.services.ads));
    // Plain pointers are kept to the ad wrapper and the records because their ownership passes to
    // the engine with the services, while the recorder and attach() still need them afterwards.
    RecordedAds* ads = recordedAds.get();
    setup.services.ads = std::move(recordedAds);
    auto records = std::make_unique<GameRecords>();
    GameRecords* gameRecords = records.get();
    setup.services.records = std::move(records);

    EngineOptions engineOptions;
    engineOptions.config.scoreServerUrl = setup.endpoint;
    engineOptions.config.adUnitId = setting("COLUMNHOP_AD_UNIT_ID", "", CH_AD_UNIT_ID);
    engineOptions.config.giftCode = CH_GIFT_CODE;
    // Only a window can be closed by its platform instead (the page's tab); a run without one
    // is the same game everywhere.
    engineOptions.config.quitButton = app->session_.unattended() || playerCanQuit();
    // --lang first, then the player's choice in the settings, then the system's.
    engineOptions.language = !options.language.empty()
                                 ? languageFromCode(options.language)
                                 : chosenLanguage(*setup.services.store).value_or(systemLanguage());
    engineOptions.seed = app->session_.seed;
    engineOptions.sceneCount = SceneCatalog::kSceneCount;

    // Painted and synthesised on the first start only; later ones read them back. A window
    // opens meanwhile: its 50 ms or so (mostly the driver loading) need not wait for them.
    GameAssets::Made made;
    app->cacheFolder_ = ch::cacheFolder(options);
    bool refused = false;
    // What the main menu shows first, should the assets be made now and the rest later.
    const Store& store = *setup.services.store;
    // With nothing equipped in the store, slot 1 is assumed for both the ball and the platform.
    const GameAssets::MenuShows shows{equippedSlot(store, kCurrentBall).value_or(1),
                                      equippedSlot(store, kCurrentPlatform).value_or(1)};
    const auto loadAssets = [&] {
        made = AssetCache::load(app->cacheFolder_, app->log_, nullptr, &refused, shows);
    };
    // Outside window mode the && stops before runBeside(), so no window is ever opened for a
    // headless or scenario run. When this yields false the assets are loaded by the plain call
    // below, so they are asked for on every path before the catalog takes them.
    const bool opened = app->session_.mode == RunMode::Window && runBeside(loadAssets, [&] {
                            app->openedWindow_ =
                                WindowRunner::openWindow(options, app->openedWindowError_);
                        });
    if (!opened) {
        loadAssets();
    }
    // An emptied path also reaches the window runner later, as the base of its glyph folder.
    if (refused) {
        app->cacheFolder_.clear();
    }
    // Must exist before the engine, whose scene callback captures the bare catalog pointer.
    app->catalog_ = std::make_unique<SceneCatalog>(std::move(made));
    const SceneCatalog* catalog = app->catalog_.get();
    engineOptions.controlSound = catalog->assets().sound(GameAssets::Sound::Button);
    app->engine_ = std::make_unique<Engine>(
        std::move(setup.services),
        [catalog](int index, Scene& scene) { catalog->build(index, scene); }, app->log_,
        engineOptions);
    app->engine_->addOverlay(adService);
    app->recorder_ = std::make_unique<RunRecorder>(*app->engine_, ads);
    // Comes after the engine, recorder and catalog are made, because it stores their addresses and
    // hooks the ticket source into the recorder.
    gameRecords->attach(*app->engine_, *app->recorder_, *app->catalog_);
    app->records_ = gameRecords;
    gameRecords->setTakesTickets(app->session_.takesTickets());
    // Writes the store's file did not take are tried again on later frames, with a notice.
    if (setup.storeFile != nullptr) {
        app->saveWatch_ =
            std::make_unique<SaveWatch>(*setup.storeFile, app->engine_->displayLanguage());
        app->engine_->addOverlay(*app->saveWatch_);
    }
    return app;
}

void GameApp::printStateHash() {
    if (!options_.stateHash) {
        return;
    }
    char hex[17];
    // Zero-padded to 16 hex digits, which with the terminator fills the 17 characters: a hash of
    // 0x1f prints as 000000000000001f. The fixed width keeps lines from two sessions easy to
    // compare.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(stateHash(*engine_)));
    std::cout << "state hash " << hex << " after " << engine_->gameFrames() << " frames"
              << std::endl;
}

void GameApp::openFullerFonts(const std::string& directory) {
    if (window_) {
        window_->openFullerFonts(directory);
    }
}

void GameApp::firstFrameDrawn() {
    // What the first frame could do without (the page leaves it) is made once it is seen; the
    // menu's music then starts.
    afterFrameShown([this] {
        // The music is refreshed only if finishAssets() reports true and there is an audio device
        // object; audio_ stays null outside window mode.
        if (catalog_->finishAssets() && audio_ != nullptr) {
            audio_->refreshMusic();
        }
    });
    if (options_.stats && !firstFrameReported_) {
        firstFrameReported_ = true;
        // Measured from the construction of this object, when startedAt_ is set, and cut to whole
        // milliseconds: 123.9 prints as 123.
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt_)
                .count();
        std::cout << "stats: first frame drawn " << static_cast<long>(ms) << " ms after start\n";
    }
}

// Hooks go in before startScene(), so that the first scene's start is reported as well. Bad option
// combinations and unusable replays end with exit code 2 before any mode begins.
int GameApp::run(std::function<void(int exitCode)> finished) {
    if (options_.stats) {
        engine_->onSceneStarted = [this](int index) {
            std::cout << "stats: scene " << index << " ready in "
                      << formatGeneral(
                             static_cast<float>(engine_->lastSceneChangeSeconds() * 1000.0))
                      << " ms\n";
        };
    }
    if (options_.headless && !options_.screenshotPath.empty()) {
        std::fprintf(stderr, "columnhop: --screenshot needs the window (drop --headless)\n");
        return 2;
    }
    if (session_.bot) {
        startBot();
    }
    engine_->startScene(options_.scene);
    if (!setUpReplays()) {
        return 2;
    }
    int code = 0;
    switch (session_.mode) {
        case RunMode::Scenario:
            code = runScenario();
            break;
        case RunMode::Headless:
            code = runHeadless();
            break;
        case RunMode::Window:
            // Returns directly because the window's own end callback prints the state hash and
            // calls `finished`; falling through would do both twice, and in the browser far too
            // early.
            return runWindow(std::move(finished));
    }
    printStateHash();
    if (finished) {
        finished(code);
    }
    return code;
}

int GameApp::runWindow(std::function<void(int exitCode)> finished) {
    window_ = std::make_unique<WindowRunner>(*engine_, log_, options_, effects_);
    WindowRunner& runner = *window_;
    // Either a window or the reason it failed is handed over. With neither, nothing was opened
    // ahead of time and the runner starts without an adopted window.
    if (openedWindow_ || !openedWindowError_.empty()) {
        runner.adoptWindow(std::move(openedWindow_), std::move(openedWindowError_));
    }
    runner.setAudio(audio_);
    runner.setCacheFolder(glyphFolder(cacheFolder_));
    runner.onFirstFrame([this] { firstFrameDrawn(); });
    if (bot_) {
        // Without a shots directory the tour still runs, and its picture requests do nothing. The
        // captured runner is owned by window_, so the reference outlives this function when the
        // browser's frames go on after it returns.
        const MenuTour::Shot shot = [this, &runner](const std::string& name) {
            if (!options_.shotsDir.empty()) {
                runner.requestScreenshot(
                    (std::filesystem::path(options_.shotsDir) / (name + ".png")).string());
            }
        };
        runner.setDriver(
            [this, shot](const std::function<void()>& frame) { return botFrame(frame, shot); });
    }
    // Cleared before run(), since on the desktop the callback stores the real code before run()
    // returns. In the browser this 0 is what the caller gets.
    windowExitCode_ = 0;
    runner.run([this, finished = std::move(finished)](int code) {
        if (bot_) {
            reportBot();
            // A failure of the window itself wins over the bot's result: 2 stays 2, while 0
            // becomes 1 if the tour failed a step.
            code = code != 0 ? code : botExitCode();
        }
        printStateHash();
        // Only the desktop's loop is still inside run() here; the browser's has long returned.
        windowExitCode_ = code;
        if (finished) {
            finished(code);
        }
    });
    return windowExitCode_;
}

bool GameApp::setUpReplays() {
    if (!options_.saveReplaysDir.empty()) {
        // A failure here is not reported at once; it shows up as a message for each run whose file
        // cannot be written.
        std::error_code failed;
        std::filesystem::create_directories(options_.saveReplaysDir, failed);
        // The counter lives inside the callback and rises before the write, so a failed run still
        // uses up its number: if run-1 fails, the next file is run-2. Numbering restarts each
        // session and overwrites files of the same name.
        recorder_->onRunFinished = [this, saved = 0](const RunRecorder::Finished& run) mutable {
            const std::string name = "run-" + std::to_string(++saved) + ".chreplay";
            const std::filesystem::path path =
                std::filesystem::path(options_.saveReplaysDir) / name;
            std::string error;
            const std::vector<std::uint8_t> file = ReplayCodec::encode(run.replay, error);
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()),
                      static_cast<std::streamsize>(file.size()));
            if (file.empty() || !out) {
                std::fprintf(stderr, "columnhop: the replay %s was not written (%s)\n",
                             path.string().c_str(), file.empty() ? error.c_str() : "cannot write");
                return;
            }
            // Builds the same ending line that --replay prints, so a saved run and its playback
            // can be compared as text.
            ReplayPlayer::Ending ending;
            ending.score = run.outcome.score;
            ending.stateHash = run.stateHash;
            ending.frames = run.replay.frames.size();
            std::cout << name << ": " << ReplayCommands::endingLine(ending) << std::endl;
        };
    }
    if (!options_.replayPath.empty()) {
        std::vector<std::uint8_t> file;
        // The read is tried first and is capped at the replay size limit; only a file that was
        // read reaches the theatre. Closing the theatre quits the engine, so a --replay session
        // ends with its replay.
        if (!ReplayCommands::readFile(options_.replayPath, ReplayLimits{}.fileBytes, file) ||
            !records_->watchFile(
                file,
                [](const ReplayPlayer::Ending& end) {
                    std::cout << ReplayCommands::endingLine(end) << std::endl;
                },
                [this] { engine_->quit(); })) {
            std::fprintf(stderr, "columnhop: %s is no replay this build plays\n",
                         options_.replayPath.c_str());
            return false;
        }
    }
    return true;
}

void GameApp::startBot() {
    AutoplayBot::Settings settings;
    // A landing count plays as many runs as it takes.
    settings.runs = options_.landings > 0 ? 0 : options_.runs;
    settings.landingLimit = options_.landings;
    settings.mistakes = options_.mistakes;
    settings.crystalGoal = options_.crystalGoal;
    // Any value other than "watch" or "wait", the empty one included, means skipping the ad.
    settings.ads = options_.botAds == "watch"  ? AutoplayBot::AdChoice::Watch
                   : options_.botAds == "wait" ? AutoplayBot::AdChoice::Wait
                                               : AutoplayBot::AdChoice::Skip;
    settings.seed = session_.seed;
    settings.variedStrokes = options_.variedFrames;
    bot_ = std::make_unique<AutoplayBot>(*engine_, settings, std::cout);
}

bool GameApp::botFrame(const std::function<void()>& frame, const MenuTour::Shot& shot) {
    // The tour takes over in the same call that finds the bot finished, so no engine frame passes
    // between them. From then on only the tour decides when the session is over.
    if (bot_->finished() && options_.tour && !tour_) {
        tour_ = std::make_unique<MenuTour>(*engine_, std::cout, shot);
    }
    if (tour_ ? tour_->finished() : bot_->finished()) {
        return false;
    }
    if (tour_) {
        tour_->beforeFrame();
        frame();
    } else {
        bot_->beforeFrame();
        frame();
        bot_->afterFrame();
    }
    // Compares run counts rather than watching for an event, so memory is printed once whenever
    // the list of runs has grown.
    if (options_.stats && bot_->runs().size() != runsReported_) {
        runsReported_ = bot_->runs().size();
        std::cout << "stats: after run " << runsReported_ << " memory " << residentMemoryKb()
                  << " kB, peak " << peakMemoryKb() << " kB\n";
    }
    return true;
}

void GameApp::reportBot() {
    if (!bot_) {
        return;
    }
    // A landing limit can stop the bot in the middle of a run, so that run is reported too even
    // though the bot counts as finished.
    if (!bot_->finished() || options_.landings > 0) {
        bot_->reportUnfinished();
    }
    if (options_.landings > 0) {
        std::cout << "landings " << bot_->totalLandings() << ", most live platforms "
                  << bot_->mostLivePlatforms() << ", peak memory " << peakMemoryKb() << " kB\n";
    }
}

int GameApp::runHeadless() {
    long frame = 0;
    FrameTimes times(options_.variedFrames, session_.seed);
    // One duration is drawn per engine frame actually run, and none when the bot declines a frame,
    // so the sequence of times stays in step with the frame count.
    auto step = [this, &times] { engine_->frame(times.next()); };
    // An unset frame limit means no limit, while a limit of 0 runs nothing; a limit of 3 runs
    // frames 0, 1 and 2. Without a limit or a bot, only a quit request ends the loop.
    while (!engine_->quitRequested() && (!options_.frames || frame < *options_.frames)) {
        if (bot_) {
            if (!botFrame(step)) {
                break;
            }
        } else {
            step();
        }
        ++frame;
    }
    reportBot();
    return botExitCode();
}

int GameApp::runScenario() {
    // A file, or a pipe or a FIFO whose lines are run as they come.
    StreamedFile file(options_.scenarioPath);
    if (!file.isOpen()) {
        std::fprintf(stderr, "columnhop: cannot read the scenario \"%s\"\n",
                     options_.scenarioPath.c_str());
        return 2;
    }
    // The stream only borrows the file as its buffer, so the file has to be declared first and
    // outlive it. An unreadable scenario and one that fails while running both give exit code 2.
    std::istream in(&file);
    ScenarioRunner runner(*engine_, std::cout);
    std::string error;
    if (!runner.run(in, error)) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace ch
