// The cost of the run scene's frames and of laying a stretch of course with its physics bodies.
#include <benchmark/benchmark.h>

#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "game/course/CreatePlatform.h"
#include "platform/HttpClient.h"

namespace ch {
namespace {

struct Bench {
    EngineLog log;
    SceneCatalog catalog;
    std::unique_ptr<Engine> engine;
    Bench() {
        EngineServices s;
        s.store = std::make_unique<MemoryStore>();
        s.http = std::make_unique<OfflineHttpClient>();
        EngineOptions o;
        engine = std::make_unique<Engine>(
            std::move(s), [this](int i, Scene& sc) { catalog.build(i, sc); }, log, o);
        engine->startScene(1);
    }
};

// One headless frame of the run scene with the first stretch laid (ball waiting at the start).
void BM_RunSceneFrame(benchmark::State& state) {
    Bench b;
    b.engine->frame(1.0f / 60.0f);
    for (auto _ : state) {
        b.engine->frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_RunSceneFrame)->Unit(benchmark::kMicrosecond);

// Laying 101 platforms (as a course extension does), their Bullet bodies entering the world at
// the next physics step.
void BM_Lay101Platforms(benchmark::State& state) {
    Bench b;
    auto& generator = *b.engine->scene().find("CreatePlatform")->get<CreatePlatform>();
    for (auto _ : state) {
        for (int i = 0; i < 101; ++i) {
            generator.rotating = b.engine->random().range(1, 5);
            generator.CreatePlatforms();
            generator.mesafe += 5;
        }
        b.engine->frame(1.0f / 60.0f);
        state.PauseTiming();
        // Keep the scene the same size for every iteration.
        for (SceneObject* o : b.engine->scene().objects()) {
            if (o->compareTag("ground") && o->position().z > 505.0f) {
                o->destroy();
            }
        }
        b.engine->frame(1.0f / 60.0f);
        generator.mesafe = 510;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Lay101Platforms)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ch
