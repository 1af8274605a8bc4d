// The cost of the run scene's frames and of laying a stretch of course with its physics bodies.
#include <benchmark/benchmark.h>

#include "game/SceneNames.h"
#include "game/course/CreatePlatform.h"
#include "support/BenchGame.h"

namespace ch {
namespace {

using bench::kFrame;

struct Bench : bench::BenchGame {
    Bench() { engine->startScene(1); }
};

// One headless frame of the run scene with the first stretch laid (ball waiting at the start).
void BM_RunSceneFrame(benchmark::State& state) {
    Bench b;
    b.engine->frame(kFrame);
    for (auto _ : state) {
        b.engine->frame(kFrame);
    }
}
BENCHMARK(BM_RunSceneFrame)->Unit(benchmark::kMicrosecond);

// Laying 101 platforms (as a course extension does), their Bullet bodies entering the world at
// the next physics step.
void BM_Lay101Platforms(benchmark::State& state) {
    Bench b;
    auto& generator = *b.engine->scene().find(names::kCourse)->get<CreatePlatform>();
    for (auto _ : state) {
        for (int i = 0; i < 101; ++i) {
            generator.rotating = b.engine->random().range(1, 5);
            generator.CreatePlatforms();
            generator.mesafe += 5;
        }
        b.engine->frame(kFrame);
        state.PauseTiming();
        // Keep the scene the same size for every iteration.
        for (SceneObject* o : b.engine->scene().objects()) {
            if (o->compareTag("ground") && o->position().z > 505.0f) {
                o->destroy();
            }
        }
        b.engine->frame(kFrame);
        generator.mesafe = 510;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Lay101Platforms)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ch
