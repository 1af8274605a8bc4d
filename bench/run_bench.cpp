// The frame cost of a run being played, of a perfect run of 20,000 landings, and of the heaviest
// frames of a run: the landing that lays the next 101 platforms, and the frame after it, in
// which their bodies enter the physics.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/AutoplayBot.h"
#include "game/SceneNames.h"
#include "game/run/Player.h"
#include "support/BenchGame.h"

namespace ch {
namespace {

using bench::kFrame;

struct Game : bench::BenchGame {
    Game() : BenchGame(seeded(3)) {}
    static EngineOptions seeded(std::uint64_t seed) {
        EngineOptions o;
        o.seed = seed;
        return o;
    }
    Player& player() { return *engine->scene().find(names::kBall)->get<Player>(); }
};

// A run in full swing: the bot plays without mistakes; each timed frame is one engine frame
// (the bot's own look at the scene is left out of the figure).
void BM_RunningGameFrame(benchmark::State& state) {
    Game g;
    std::ostringstream out;
    AutoplayBot::Settings settings;
    settings.runs = 0;
    AutoplayBot bot(*g.engine, settings, out);
    g.engine->startScene(1);
    // Past the start and a few hops, into the steady part of the run.
    for (int i = 0; i < 1200; ++i) {
        bot.beforeFrame();
        g.engine->frame(kFrame);
        bot.afterFrame();
    }
    for (auto _ : state) {
        bot.beforeFrame();
        const auto t0 = std::chrono::steady_clock::now();
        g.engine->frame(kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        bot.afterFrame();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["landings"] = static_cast<double>(bot.totalLandings());
}
BENCHMARK(BM_RunningGameFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A run without a single mistake played for 20,000 landings, power-ups picked up on the way as
// the course lays them: it never ends, the course keeps growing ahead of the ball. Reported:
// the engine frame's cost, mean and worst (the bot's own look at the scene left out), the most
// platforms alive at once, and the process's peak memory. One iteration (about a minute).
void BM_PerfectRun20000Landings(benchmark::State& state) {
    for (auto _ : state) {
        Game g;
        std::ostringstream out;
        AutoplayBot::Settings settings;
        settings.runs = 1;
        settings.landingLimit = 20000;
        AutoplayBot bot(*g.engine, settings, out);
        g.engine->startScene(1);
        double total = 0.0;
        double worst = 0.0;
        long frames = 0;
        while (!bot.finished()) {
            bot.beforeFrame();
            const auto t0 = std::chrono::steady_clock::now();
            g.engine->frame(kFrame);
            const auto t1 = std::chrono::steady_clock::now();
            bot.afterFrame();
            const double seconds = std::chrono::duration<double>(t1 - t0).count();
            total += seconds;
            worst = std::max(worst, seconds);
            ++frames;
        }
        state.SetIterationTime(total);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["mean_us"] = total / static_cast<double>(frames) * 1e6;
        state.counters["worst_us"] = worst * 1e6;
        state.counters["landings"] = static_cast<double>(bot.totalLandings());
        state.counters["runs_lost"] = static_cast<double>(bot.runs().size());
        state.counters["live_platforms_max"] = static_cast<double>(bot.mostLivePlatforms());
        state.counters["peak_kB"] = static_cast<double>(usage.ru_maxrss);  // kB on Linux
    }
}
BENCHMARK(BM_PerfectRun20000Landings)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The landing on the marker at z 255 lays 101 platforms (and a few tokens); the next physics
// step takes their bodies in. Timed: the landing with the frame whose physics step takes the
// bodies in (range 0, the worst frame of a run), or the frame after that (range 1).
void BM_CourseExtension(benchmark::State& state) {
    const bool after = state.range(0) == 1;
    Game g;
    for (auto _ : state) {
        state.PauseTiming();
        g.engine->startScene(1);
        g.engine->frame(kFrame);
        Player& p = g.player();
        p.parts().hedef->setPosition({0.0f, 0.0f, 250.0f});
        SceneObject* platform = g.engine->scene().find("Platform1(Clone)");
        if (!after) {
            state.ResumeTiming();
        }
        p.onCollisionEnter(*platform);
        g.engine->frame(kFrame);
        if (after) {
            state.ResumeTiming();
            g.engine->frame(kFrame);
        }
        benchmark::DoNotOptimize(p.parts().hedef->position());
    }
}
BENCHMARK(BM_CourseExtension)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ch
