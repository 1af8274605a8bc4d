// Steady frames of the game, counted and timed:
//  - heap allocations per frame (this program replaces operator new with a counting one), in
//    the run played by the bot and standing before the first tap, the main menu, the market,
//    the upgrade shop and the leaderboard, headless and, when a display is there, drawn into a
//    540x960 window by the OpenGL renderer. Only the engine's frame is
//    counted (the bot's own look at the scene is not); the system's C libraries (Mesa, SDL,
//    SQLite, Bullet's aligned allocator) allocate with malloc and are not counted.
//  - the headless frame time of a long run without mistakes (mean, 99th percentile, worst),
//    ten and forty minutes of play.
// Counters: allocs_per_frame (mean), alloc_frames (share of frames that allocate at all),
// most_allocs (the most in one frame); mean_us, p99_us, worst_us, worst_frame_allocs and
// worst_frame_cpu_us (the worst frame's allocations and CPU time), p99_cpu_us and worst_cpu_us
// (by this thread's CPU time), and the worst frame's and the mean frame's parts (worst.*,
// mean.*).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <new>
#include <sstream>
#include <vector>

#include "app/AutoplayBot.h"
#include "engine/render/GlRenderer.h"
#include "engine/window/SdlWindow.h"
#include "platform/SceneId.h"
#include "support/BenchGame.h"
#include "support/CountingNew.h"

namespace {
using namespace ch;
using bench::kFrame;

// This thread's CPU time, in microseconds.
double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// A game on a memory store with the bot ready; drawn into `window` when one is given.
struct SteadyGame {
    bench::BenchGame game;
    std::ostringstream botLog;
    std::unique_ptr<AutoplayBot> bot;
    std::unique_ptr<GlRenderer> renderer;

    SteadyGame(int scene, bool played, SdlWindow* window, std::string& error) {
        if (window != nullptr) {
            renderer = std::make_unique<GlRenderer>(game.engine->renderSettings(), game.log, error);
            if (!renderer->ok()) {
                renderer.reset();
                return;
            }
            int w = 0, h = 0;
            window->drawableSize(w, h);
            renderer->setDrawableSize(w, h);
            game.engine->setPresenter(renderer.get());
        }
        if (played) {
            AutoplayBot::Settings settings;
            settings.runs = 0;
            bot = std::make_unique<AutoplayBot>(*game.engine, settings, botLog);
        }
        game.engine->startScene(scene);
    }
    ~SteadyGame() { game.engine->setPresenter(nullptr); }

    /// What one engine frame cost: its allocations, its real time and this thread's CPU time
    /// (the bot's look at the scene and the window's swap not counted). On a shared machine the
    /// real time also holds what other programs took of the core; the CPU time does not.
    struct Cost {
        long allocations = 0;
        double micros = 0.0;
        double cpuMicros = 0.0;
    };
    Cost frame(SdlWindow* window) {
        if (window != nullptr) {
            window->poll();
        }
        if (bot) {
            bot->beforeFrame();
        }
        const long before = bench::allocations.load(std::memory_order_relaxed);
        const double cpu0 = threadCpuMicros();
        const auto t0 = std::chrono::steady_clock::now();
        game.engine->frame(kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        const Cost cost{bench::allocations.load(std::memory_order_relaxed) - before,
                        std::chrono::duration<double, std::micro>(t1 - t0).count(),
                        threadCpuMicros() - cpu0};
        if (bot) {
            bot->afterFrame();
        }
        if (window != nullptr) {
            window->swap();
        }
        return cost;
    }
};

SdlWindow* benchWindow() {
    static std::unique_ptr<SdlWindow> window = [] {
        std::string error;
        WindowConfig config;
        auto w = SdlWindow::open(config, error);
        if (w) {
            w->setSwapInterval(0);
        }
        return w;
    }();
    return window.get();
}

void steadyAllocations(benchmark::State& state, int scene, bool played, bool windowed) {
    SdlWindow* window = windowed ? benchWindow() : nullptr;
    if (windowed && window == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    std::string error;
    SteadyGame g(scene, played, window, error);
    if (windowed && !g.renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    g.game.engine->renderSettings().setVSyncCount(0);
    // Past the opening fades and (played) well into the run: glyphs made, buffers grown.
    for (int i = 0; i < 1200; ++i) {
        g.frame(window);
    }
    long total = 0, most = 0, allocating = 0, frames = 0;
    for (auto _ : state) {
        const long n = g.frame(window).allocations;
        total += n;
        most = std::max(most, n);
        allocating += n > 0 ? 1 : 0;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(total) / static_cast<double>(std::max(frames, 1L));
    state.counters["alloc_frames"] =
        static_cast<double>(allocating) / static_cast<double>(std::max(frames, 1L));
    state.counters["most_allocs"] = static_cast<double>(most);
}

// Every scene steady: the run played by the bot and left standing before the first tap, the
// menus idle; headless and in the window.
const bool steadyScenes = [] {
    struct Case {
        const char* name;
        SceneId scene;
        bool played;
    };
    constexpr Case cases[] = {
        {"run_played", SceneId::Run, true},    {"run_idle", SceneId::Run, false},
        {"menu", SceneId::MainMenu, false},    {"market", SceneId::Market, false},
        {"shop", SceneId::UpgradeShop, false}, {"leaderboard", SceneId::Leaderboard, false},
    };
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((std::string("BM_Headless/") + c.name).c_str(),
                                     [c](benchmark::State& state) {
                                         steadyAllocations(state, toIndex(c.scene), c.played,
                                                           false);
                                     })
            ->Iterations(3000)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const Case& c : cases) {
        benchmark::RegisterBenchmark((std::string("BM_Window/") + c.name).c_str(),
                                     [c](benchmark::State& state) {
                                         steadyAllocations(state, toIndex(c.scene), c.played, true);
                                     })
            ->Iterations(600)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// A long run without mistakes, headless: every engine frame timed, course extensions included,
// with where the time of the worst frame and of the frames on average went (Engine's breakdown:
// physics with the contacts' handlers, frame steps, tasks, after-frame steps, end of frame).
void BM_LongRunFrameTimes(benchmark::State& state) {
    const auto frames = static_cast<std::size_t>(state.range(0));
    std::vector<SteadyGame::Cost> costs(frames);
    std::vector<Engine::FrameBreakdown> parts(frames);
    for (auto _ : state) {
        std::string error;
        SteadyGame g(1, true, nullptr, error);
        for (std::size_t i = 0; i < frames; ++i) {
            costs[i] = g.frame(nullptr);
            parts[i] = g.game.engine->lastFrameBreakdown();
        }
    }
    // The first second holds the scene's start; the figures are of the run itself.
    const std::size_t skip = 60;
    std::vector<double> sorted;
    std::vector<double> sortedCpu;
    double sum = 0.0;
    std::size_t worst = skip;
    Engine::FrameBreakdown mean;
    for (std::size_t i = skip; i < frames; ++i) {
        sorted.push_back(costs[i].micros);
        sortedCpu.push_back(costs[i].cpuMicros);
        sum += costs[i].micros;
        worst = costs[i].micros > costs[worst].micros ? i : worst;
        mean.physics += parts[i].physics;
        mean.steps += parts[i].steps;
        mean.tasks += parts[i].tasks;
        mean.afterSteps += parts[i].afterSteps;
        mean.endOfFrame += parts[i].endOfFrame;
    }
    std::sort(sorted.begin(), sorted.end());
    std::sort(sortedCpu.begin(), sortedCpu.end());
    const auto n = static_cast<double>(sorted.size());
    state.counters["mean_us"] = sum / n;
    state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
    state.counters["worst_us"] = costs[worst].micros;
    state.counters["worst_frame_allocs"] = static_cast<double>(costs[worst].allocations);
    state.counters["worst_frame_cpu_us"] = costs[worst].cpuMicros;
    state.counters["p99_cpu_us"] = sortedCpu[sortedCpu.size() * 99 / 100];
    state.counters["worst_cpu_us"] = sortedCpu.back();
    const Engine::FrameBreakdown& w = parts[worst];
    state.counters["worst.physics_us"] = w.physics;
    state.counters["worst.physics_steps"] = w.physicsSteps;
    state.counters["worst.steps_us"] = w.steps;
    state.counters["worst.tasks_us"] = w.tasks;
    state.counters["worst.after_us"] = w.afterSteps;
    state.counters["worst.end_us"] = w.endOfFrame;
    state.counters["mean.physics_us"] = mean.physics / n;
    state.counters["mean.steps_us"] = mean.steps / n;
    state.counters["mean.tasks_us"] = mean.tasks / n;
    state.counters["mean.after_us"] = mean.afterSteps / n;
    state.counters["mean.end_us"] = mean.endOfFrame / n;
}
}  // namespace

// 36,000 frames: ten minutes of play at 60 frames a second.
BENCHMARK(BM_LongRunFrameTimes)->Arg(36000)->Arg(144000)->Iterations(1)->Unit(benchmark::kSecond);
