#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/DataPaths.h"
#include "app/ScenarioRunner.h"
#include "app/SystemLocale.h"
#include "engine/ads/LocalAdService.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/store/SqliteStore.h"

namespace ch {

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;  // real seconds per headless frame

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
}  // namespace

GameApp::GameApp(Options options) : options_(std::move(options)), log_(options_.echoLog) {}

GameApp::~GameApp() {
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
    auto ads = std::make_unique<LocalAdService>(adSettings(options));
    LocalAdService& adService = *ads;
    services.ads = std::move(ads);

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
    // The ad service draws its videos as an overlay and hands its events over in its update.
    app->engine_->addOverlay(adService);
    return app;
}

int GameApp::run() {
    engine_->startScene(options_.scene);
    if (!options_.scenarioPath.empty()) {
        return runScenario();
    }
    return runHeadless();
}

int GameApp::runHeadless() {
    long frame = 0;
    while (!engine_->quitRequested() && (!options_.frames || frame < *options_.frames)) {
        engine_->frame(kHeadlessFrame);
        ++frame;
    }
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
