// The floor of the display path: the cheapest frame that still covers the window, one flat
// full-screen quad and a swap, through the game's own window and OpenGL context (SdlWindow).
// bench/render_fps.sh measures it beside the game's scenes in the same run and divides each
// scene's frame time by this one's, so the figures say how far a scene is above what the
// driver, the display and the window size cost by themselves, whatever the machine.
// The window is RENDER_BENCH_SIZE (WIDTHxHEIGHT, default 540x960) pixels, swaps not waiting for
// the display. Counters: fps and process_cpu_ms (every thread's CPU per frame, the software
// renderer's included), as render_bench's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "engine/render/GlApi.h"
#include "engine/render/GlProgram.h"
#include "engine/window/SdlWindow.h"

namespace {
using namespace ch;

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Two triangles over the whole viewport from the vertex index alone, one colour.
constexpr const char* kVertex = R"(
void main() {
    vec2 p = vec2((gl_VertexID & 1) == 1 ? 1.0 : -1.0, (gl_VertexID & 2) == 2 ? 1.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(0.05, 0.07, 0.16, 1.0);
}
)";

void BM_Floor(benchmark::State& state) {
    WindowConfig config;
    if (const char* size = std::getenv("RENDER_BENCH_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            config.width = w;
            config.height = h;
        }
    }
    std::string error;
    const std::unique_ptr<SdlWindow> window = SdlWindow::open(config, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    window->setSwapInterval(0);
    GlProgram program("floor", kVertex, kFragment, "", error, kGlEsContext);
    if (!program.valid()) {
        state.SkipWithError(error.c_str());
        return;
    }
    int width = 0, height = 0;
    window->drawableSize(width, height);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    program.use();
    const auto frame = [&] {
        window->poll();
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        window->swap();
    };
    for (int i = 0; i < 60; ++i) {
        frame();
    }
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        frame();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["process_cpu_ms"] = (processCpuMs() - cpuStart) / n;
    glDeleteVertexArrays(1, &vao);
}
}  // namespace

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
