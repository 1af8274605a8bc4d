#include "replay/ReplayEngine.h"

#include "content/SceneCatalog.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "platform/SceneId.h"

namespace ch {

ReplayEngine::ReplayEngine(const SceneCatalog& catalog, const RunReplay& replay, EngineLog& log,
                           SystemLanguage language) {
    auto store = std::make_unique<MemoryStore>();
    for (const Store::Entry& e : replay.start.store) {
        store->put(e.key, e.value);
    }
    auto ads = std::make_unique<ReplayedAds>(replay);
    ads_ = ads.get();
    EngineServices services;
    services.store = std::move(store);
    services.http = std::make_unique<OfflineHttpClient>("a replay plays offline");
    services.ads = std::move(ads);
    EngineOptions options;
    options.language = language;
    // The run asks the ad service for this unit; the replay's outcomes answer whatever it asks.
    options.config.adUnitId = "replay";
    options.sceneCount = SceneCatalog::kSceneCount;
    engine_ = std::make_unique<Engine>(
        std::move(services),
        [&catalog](int index, Scene& scene) {
            if (index == toIndex(SceneId::Run)) {
                catalog.build(index, scene);
            }
        },
        log, options);
    engine_->addOverlay(*ads_);
    player_ = std::make_unique<ReplayPlayer>(*engine_, replay, *ads_);
}

ReplayEngine::~ReplayEngine() {
    // The player leaves the engine's tap before the engine goes.
    player_.reset();
    engine_.reset();
}

}  // namespace ch
