#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/DataPaths.h"
#include "app/ScenarioRunner.h"
#include "app/SystemLocale.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/store/SqliteStore.h"

namespace ch {

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;  // real seconds per headless frame

// The process's peak resident memory (VmHWM), in kB, or -1 where the system does not tell.
long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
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
}  // namespace

GameApp::GameApp(Options options) : options_(std::move(options)), log_(options_.echoLog) {}

GameApp::~GameApp() {
    bot_.reset();
    engine_.reset();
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

    EngineServices services;
    services.store = std::move(store);
    services.http = std::make_unique<CurlHttpClient>(app->log_);

    EngineOptions engineOptions;
    engineOptions.config.scoreServerUrl =
        setting("COLUMNHOP_SCORE_SERVER", options.scoreServer, CH_SCORE_SERVER_URL);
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
    app->engine_ = std::make_unique<Engine>(
        std::move(services), [catalog](int index, Scene& scene) { catalog->build(index, scene); },
        app->log_, engineOptions);
    return app;
}

int GameApp::run() {
    if (options_.autoplay && options_.scenarioPath.empty()) {
        startBot();
    }
    engine_->startScene(options_.scene);
    if (!options_.scenarioPath.empty()) {
        return runScenario();
    }
    return runHeadless();
}

void GameApp::startBot() {
    AutoplayBot::Settings settings;
    // A landing count plays as many runs as it takes.
    settings.runs = options_.landings > 0 ? 0 : options_.runs;
    settings.landingLimit = options_.landings;
    settings.mistakes = options_.mistakes;
    settings.ads = options_.botAds == "watch"  ? AutoplayBot::AdChoice::Watch
                   : options_.botAds == "wait" ? AutoplayBot::AdChoice::Wait
                                               : AutoplayBot::AdChoice::Skip;
    settings.seed = options_.seedGiven
                        ? options_.seed
                        : static_cast<std::uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count());
    bot_ = std::make_unique<AutoplayBot>(*engine_, settings, std::cout);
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
    while (!engine_->quitRequested() && (!options_.frames || frame < *options_.frames) &&
           !(bot_ && bot_->finished())) {
        if (bot_) {
            bot_->beforeFrame();
        }
        engine_->frame(kHeadlessFrame);
        if (bot_) {
            bot_->afterFrame();
        }
        ++frame;
    }
    reportBot();
    return 0;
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
