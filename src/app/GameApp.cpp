#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "app/DataPaths.h"
#include "app/ScenarioRunner.h"
#include "app/SystemLocale.h"
#include "app/WindowRunner.h"
#include "engine/ads/LocalAdService.h"
#include "engine/audio/SdlAudio.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/EndpointPolicy.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/render/EffectsRelay.h"
#include "engine/store/SaveWatch.h"
#include "engine/store/SqliteStore.h"
#include "platform/HttpClient.h"

namespace ch {

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;  // real seconds per headless frame

// The process's peak resident memory (VmHWM), in kB, or -1 where the system does not tell.
// A line of /proc/self/status in kB ("VmHWM:" peak, "VmRSS:" now), or -1.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0) {
            return std::strtol(line.c_str() + n, nullptr, 10);
        }
    }
    return -1;
}

long peakMemoryKb() {
    return statusKb("VmHWM:");
}

std::string setting(const char* env, const std::string& flag, const char* built) {
    if (!flag.empty()) {
        return flag;
    }
    if (const char* v = std::getenv(env); v != nullptr && v[0] != '\0') {
        return v;
    }
    return built;
}

// Rewarded videos: nobody is there to press close in a headless run or a scenario, so videos end
// by themselves (watched through unless --ad-outcome says otherwise); in a window the player
// closes them or waits, unless --ad-outcome is given.
LocalAdSettings adSettings(const Options& options) {
    LocalAdSettings settings;
    if (options.adOutcome == "watch") {
        settings.automatic = AdOutcome::Watch;
    } else if (options.adOutcome == "close") {
        settings.automatic = AdOutcome::Close;
    } else if (options.adOutcome == "fail") {
        settings.automatic = AdOutcome::Fail;
    } else if (options.headless || !options.scenarioPath.empty()) {
        settings.automatic = AdOutcome::Watch;
    }
    settings.seed = options.seed;
    return settings;
}

// The in-process score server's leaderboard lives beside the save file: in the data folder for
// the player's own store, and beside a store given with --store, so that a scripted run keeps
// its leaderboard with its save and never touches the player's.
std::filesystem::path localScoresPath(const Options& options) {
    if (options.storePath.empty()) {
        return dataDirectory() / "scores.db";
    }
    return std::filesystem::absolute(options.storePath).parent_path() / "scores.db";
}
}  // namespace

std::unique_ptr<server::ScoreServer> GameApp::startLocalScoreServer(std::string& url) {
    server::ServerOptions serverOptions;
    serverOptions.host = "127.0.0.1";
    serverOptions.port = 0;
    const std::filesystem::path db = localScoresPath(options_);
    std::error_code ignored;
    std::filesystem::create_directories(db.parent_path(), ignored);
    serverOptions.dbPath = db.string();
    // Only this game talks to it, over loopback: one I/O thread serves its few connections, and
    // no rate limit (a fast headless run posts many runs a second).
    serverOptions.threads = 1;
    serverOptions.storageThreads = 1;
    serverOptions.rateLimit = 0.0;
    serverOptions.log = [this](std::string_view line) { log_.write(line); };
    std::string why;
    auto server = server::ScoreServer::start(serverOptions, &why);
    if (!server) {
        log_.report("score server: cannot run the local one (" + why +
                    "); the leaderboard stays empty");
        url.clear();
        return nullptr;
    }
    url = server->url();
    return server;
}

GameApp::GameApp(Options options) : options_(std::move(options)), log_(options_.echoLog) {}

GameApp::~GameApp() {
    bot_.reset();
    // The web client closes its connections first, so the local server stops at once.
    engine_.reset();
    if (scoreServer_) {
        scoreServer_->stop();
    }
}

std::unique_ptr<GameApp> GameApp::create(const Options& options, std::string& error) {
    std::unique_ptr<GameApp> app(new GameApp(options));
    const std::filesystem::path storePath = options.storePath.empty()
                                                ? dataDirectory() / "store.db"
                                                : std::filesystem::path(options.storePath);
    std::string why;
    auto store = SqliteStore::open(storePath, app->log_, &why);
    if (!store) {
        error = why;
        return nullptr;
    }
    SqliteStore& storeFile = *store;

    EngineServices services;
    services.store = std::move(store);
    // Sound and drawn effects only with the window: headless and scenario runs never touch the
    // machine's devices.
    if (!options.headless && options.scenarioPath.empty()) {
        auto audio = std::make_unique<SdlAudio>(app->log_);
        app->audio_ = audio.get();
        services.audio = std::move(audio);
        auto relay = std::make_unique<EffectsRelay>();
        app->effects_ = relay.get();
        services.effects = std::move(relay);
    }
    auto ads = std::make_unique<LocalAdService>(adSettings(options));
    LocalAdService& adService = *ads;
    services.ads = std::move(ads);

    EngineOptions engineOptions;
    engineOptions.config.scoreServerUrl =
        setting("COLUMNHOP_SCORE_SERVER", options.scoreServer, CH_SCORE_SERVER_URL);
    std::string& endpoint = engineOptions.config.scoreServerUrl;
    if (!endpoint.empty() && !sendsSecretsSafely(endpoint)) {
        app->log_.report("score server: refusing " + endpoint +
                         " (plain HTTP to another machine); use https:// - the leaderboard "
                         "stays offline");
        endpoint.clear();
        services.http = std::make_unique<OfflineHttpClient>();
    } else if (!endpoint.empty()) {
        services.http = std::make_unique<CurlHttpClient>(app->log_);
    } else if (!options.scenarioPath.empty()) {
        // A scenario talks to a score server only when it is given one.
        services.http = std::make_unique<OfflineHttpClient>();
    } else {
        // No remote host: the game runs its own on loopback and talks to it over HTTP.
        app->scoreServer_ = app->startLocalScoreServer(endpoint);
        if (app->scoreServer_) {
            services.http = std::make_unique<CurlHttpClient>(app->log_);
        } else {
            services.http = std::make_unique<OfflineHttpClient>();
        }
    }
    engineOptions.config.adUnitId = setting("COLUMNHOP_AD_UNIT_ID", "", CH_AD_UNIT_ID);
    engineOptions.config.giftCode = CH_GIFT_CODE;
    engineOptions.language =
        options.language.empty() ? systemLanguage() : languageFromCode(options.language);
    engineOptions.seed = options.seedGiven
                             ? options.seed
                             : static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count());
    engineOptions.sceneCount = SceneCatalog::kSceneCount;

    app->catalog_ = std::make_unique<SceneCatalog>();
    const SceneCatalog* catalog = app->catalog_.get();
    engineOptions.controlSound = catalog->assets().sound(GameAssets::Sound::Button);
    app->engine_ = std::make_unique<Engine>(
        std::move(services), [catalog](int index, Scene& scene) { catalog->build(index, scene); },
        app->log_, engineOptions);
    // The ad service draws its videos as an overlay and hands its events over in its update.
    app->engine_->addOverlay(adService);
    // Writes the store's file did not take are tried again on later frames, with a notice.
    app->saveWatch_ = std::make_unique<SaveWatch>(storeFile, app->engine_->language());
    app->engine_->addOverlay(*app->saveWatch_);
    return app;
}

void GameApp::firstFrameDrawn() {
    if (options_.stats && !firstFrameReported_) {
        firstFrameReported_ = true;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt_)
                .count();
        std::cout << "stats: first frame drawn " << static_cast<long>(ms) << " ms after start\n";
    }
}

int GameApp::run() {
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
    if (options_.autoplay && options_.scenarioPath.empty()) {
        startBot();
    }
    engine_->startScene(options_.scene);
    if (!options_.scenarioPath.empty()) {
        return runScenario();
    }
    if (options_.headless) {
        return runHeadless();
    }
    return runWindow();
}

int GameApp::runWindow() {
    WindowRunner runner(*engine_, log_, options_, effects_);
    runner.setAudio(audio_);
    runner.onFirstFrame([this] { firstFrameDrawn(); });
    if (!bot_) {
        return runner.run();
    }
    const MenuTour::Shot shot = [this, &runner](const std::string& name) {
        if (!options_.shotsDir.empty()) {
            runner.requestScreenshot(
                (std::filesystem::path(options_.shotsDir) / (name + ".png")).string());
        }
    };
    runner.setDriver(
        [this, shot](const std::function<void()>& frame) { return botFrame(frame, shot); });
    const int code = runner.run();
    reportBot();
    return code != 0 ? code : botExitCode();
}

void GameApp::startBot() {
    AutoplayBot::Settings settings;
    // A landing count plays as many runs as it takes.
    settings.runs = options_.landings > 0 ? 0 : options_.runs;
    settings.landingLimit = options_.landings;
    settings.mistakes = options_.mistakes;
    settings.crystalGoal = options_.crystalGoal;
    settings.ads = options_.botAds == "watch"  ? AutoplayBot::AdChoice::Watch
                   : options_.botAds == "wait" ? AutoplayBot::AdChoice::Wait
                                               : AutoplayBot::AdChoice::Skip;
    settings.seed = options_.seedGiven
                        ? options_.seed
                        : static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count());
    bot_ = std::make_unique<AutoplayBot>(*engine_, settings, std::cout);
}

bool GameApp::botFrame(const std::function<void()>& frame, const MenuTour::Shot& shot) {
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
    if (options_.stats && bot_->runs().size() != runsReported_) {
        runsReported_ = bot_->runs().size();
        std::cout << "stats: after run " << runsReported_ << " memory " << statusKb("VmRSS:")
                  << " kB, peak " << peakMemoryKb() << " kB\n";
    }
    return true;
}

void GameApp::reportBot() {
    if (!bot_) {
        return;
    }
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
    auto step = [this] { engine_->frame(kHeadlessFrame); };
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
    std::ifstream in(options_.scenarioPath);
    if (!in) {
        std::fprintf(stderr, "columnhop: cannot read the scenario \"%s\"\n",
                     options_.scenarioPath.c_str());
        return 2;
    }
    ScenarioRunner runner(*engine_, std::cout);
    std::string error;
    if (!runner.run(in, error)) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace ch
