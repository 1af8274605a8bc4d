// Frames per second of real scenes through the window and the OpenGL renderer at quality levels
// 1 ("Low") to 5 ("Ultra"): the run scene waiting for the tap and being played by the autoplay
// bot, the main menu, the market, an empty scene, the run with the particle cap kept full of
// sparks right before the camera (the most a level's particles can cost); and the CPU time of
// the user-interface pass.
// Needs a display: bench/render_fps.sh runs it under Xvfb with Mesa's software renderer on two
// threads, beside glxgears at the same size. The window is RENDER_BENCH_SIZE (WIDTHxHEIGHT,
// default 540x960) pixels. Counters: fps, ui_cpu_ms (building the UI's triangles),
// process_cpu_ms (every thread's CPU per frame, the software renderer's included), draws,
// instances, coarse (of them drawn in their mesh's coarse version), ui_vertices, sprites and
// sprite_screens (the sparks drawn and their cover). With RENDER_BENCH_SHOT=PREFIX each case leaves
// its last warm-up frame (the same in every run) as PREFIX<case>_<quality>.png.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoplayBot.h"
#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/store/MemoryStore.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/UiPainter.h"
#include "engine/window/SdlWindow.h"
#include "game/progression/StoreKeys.h"
#include "platform/Camera.h"
#include "platform/ParticleEffect.h"

namespace {
using namespace ch;

constexpr float kFrame = 1.0f / 60.0f;

// CPU time of the whole process (the software renderer's threads included), in milliseconds:
// steadier than wall time on a shared machine.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::unique_ptr<Engine> makeEngine(const SceneCatalog& catalog, EngineLog& log, int quality) {
    EngineServices services;
    auto store = std::make_unique<MemoryStore>();
    // As the settings screen stores them, so scenes that apply the stored choices agree.
    store->setString(kGraphicS.name, quality >= 5 ? "Ultra" : "Low");
    store->setString(kVSyncS.name, "Disabled");
    services.store = std::move(store);
    services.http = std::make_unique<OfflineHttpClient>();
    EngineOptions options;
    // One index past the game's scenes is an empty scene: the fixed cost of a frame.
    options.sceneCount = SceneCatalog::kSceneCount + 1;
    return std::make_unique<Engine>(
        std::move(services),
        [&catalog](int index, Scene& scene) {
            if (index < SceneCatalog::kSceneCount) {
                catalog.build(index, scene);
            }
        },
        log, options);
}

// The window's size in pixels, from RENDER_BENCH_SIZE ("WIDTHxHEIGHT").
void windowSize(int& width, int& height) {
    width = 540;
    height = 960;
    if (const char* size = std::getenv("RENDER_BENCH_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            width = w;
            height = h;
        }
    }
}

// The one window of the program: opened on first use and kept to the end, since a virtual
// display does not take kindly to a window and GL context made and dropped for every case.
SdlWindow* benchWindow(std::string& error) {
    static std::unique_ptr<SdlWindow> window = [&error] {
        WindowConfig config;
        windowSize(config.width, config.height);
        return SdlWindow::open(config, error);
    }();
    return window.get();
}

// The shared procedural assets: made once for every case.
const SceneCatalog& catalog() {
    static const SceneCatalog c;
    return c;
}

// One scene drawn frame after frame into the window, swaps not waiting for the display. With
// `played`, the autoplay bot plays the run meanwhile (hops, trail, bursts, a moving course).
void sceneFrames(benchmark::State& state, const char* name, int sceneIndex, bool played,
                 int quality, bool sparks = false) {
    std::string error;
    SdlWindow* window = benchWindow(error);
    if (window == nullptr) {
        state.SkipWithError(error.empty() ? "no window" : error.c_str());
        return;
    }
    window->setSwapInterval(0);
    EngineLog log;
    auto engine = makeEngine(catalog(), log, quality);
    GlRenderer renderer(engine->renderSettings(), log, error);
    if (!renderer.ok()) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine->setPresenter(&renderer);
    int w = 0, h = 0;
    window->drawableSize(w, h);
    renderer.setDrawableSize(w, h);
    engine->startScene(sceneIndex);
    std::ostringstream botLog;
    AutoplayBot::Settings botSettings;
    botSettings.runs = 1000;
    std::unique_ptr<AutoplayBot> bot;
    if (played) {
        bot = std::make_unique<AutoplayBot>(*engine, botSettings, botLog);
    }
    const char* shot = std::getenv("RENDER_BENCH_SHOT");
    // Bursts of the game's sparks six units before the camera, as many as the level keeps
    // alive.
    ParticleEffect burst;
    burst.count = 1000;
    const auto fillSparks = [&] {
        for (const auto& o : engine->currentScene().held()) {
            if (const Camera* c = o->get<Camera>(); c != nullptr && c->isLive()) {
                const Vec3 ahead = o->rotation() * Vec3(0.0f, 0.0f, 6.0f);
                for (int i = 0; i < 3; ++i) {
                    renderer.play(burst, o->position() + ahead, Quat(1.0f, 0.0f, 0.0f, 0.0f));
                }
                return;
            }
        }
    };
    const auto frame = [&](bool last = false) {
        window->poll();
        if (sparks) {
            fillSparks();
        }
        if (bot) {
            bot->beforeFrame();
        }
        engine->frame(kFrame);
        if (bot) {
            bot->afterFrame();
        }
        // The last warm-up frame, which is the same in every run (fixed frame times, seeded
        // bot), before the swap leaves the back buffer undefined.
        if (last && shot != nullptr) {
            writeScreenshot(std::string(shot) + name + "_" + std::to_string(quality) + ".png", w, h,
                            error);
        }
        window->swap();
    };
    auto settle = [&] {
        engine->renderSettings().setQualityLevel(quality);
        engine->renderSettings().setVSyncCount(0);
        engine->renderSettings().setMsaaSamples(0);
    };
    settle();
    // Past the opening fades, glyphs made, buffers sized (and, played, into the run).
    const int warmUp = played ? 240 : 60;
    for (int i = 0; i < warmUp; ++i) {
        frame(i == warmUp - 1);
    }
    settle();
    double uiMs = 0.0;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        frame();
        uiMs += renderer.stats().uiCpuMilliseconds;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["ui_cpu_ms"] = uiMs / n;
    state.counters["process_cpu_ms"] = (processCpuMs() - cpuStart) / n;
    state.counters["draws"] = renderer.stats().scene.drawCalls + renderer.stats().uiDrawCalls;
    state.counters["instances"] = renderer.stats().scene.instances;
    state.counters["coarse"] = renderer.stats().scene.coarse;
    state.counters["ui_vertices"] = renderer.stats().uiVertices;
    state.counters["sprites"] = renderer.stats().scene.particles;
    state.counters["sprite_screens"] = renderer.stats().scene.spriteScreens;
    engine->setPresenter(nullptr);
}

void BM_RunSceneFrame(benchmark::State& state) {
    sceneFrames(state, "run", 1, false, static_cast<int>(state.range(0)));
}
void BM_RunScenePlayed(benchmark::State& state) {
    sceneFrames(state, "played", 1, true, static_cast<int>(state.range(0)));
}
void BM_MainMenuFrame(benchmark::State& state) {
    sceneFrames(state, "menu", 0, false, static_cast<int>(state.range(0)));
}
void BM_MarketFrame(benchmark::State& state) {
    sceneFrames(state, "market", 2, false, static_cast<int>(state.range(0)));
}
void BM_RunSceneSparks(benchmark::State& state) {
    sceneFrames(state, "sparks", 1, false, static_cast<int>(state.range(0)), true);
}
// No objects at all: the sky, the frame and the swap.
void BM_EmptyScene(benchmark::State& state) {
    sceneFrames(state, "empty", SceneCatalog::kSceneCount, false, static_cast<int>(state.range(0)));
}

// The user-interface pass alone (the widget walk, text layout and geometry), no GPU: what a
// frame's UI costs the CPU before drawing.
void BM_UiPass(benchmark::State& state) {
    EngineLog log;
    auto engine = makeEngine(catalog(), log, 1);
    engine->startScene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 60; ++i) {
        engine->frame(kFrame);
    }
    FontAtlas fonts;
    std::string error;
    if (!fonts.load("/usr/share/fonts/truetype/dejavu", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    UiPainter painter(fonts);
    UiBatch batch;
    float t = 0.0f;
    for (auto _ : state) {
        painter.paint(engine->currentScene(), OverlayDraw{}, t, batch);
        t += kFrame;
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(batch.vertices().size());
}
}  // namespace

BENCHMARK(BM_RunSceneFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_RunScenePlayed)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_MainMenuFrame)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_MarketFrame)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_RunSceneSparks)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_EmptyScene)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_UiPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
