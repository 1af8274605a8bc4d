// What a replay costs: the CPU a verification takes per minute of play (a five-minute run should
// verify in under 1.5 s of one core), and the replay's bytes per minute of play. The runs are the
// bot's: a run without mistakes, recorded for five minutes of frames of 1/60 s, and the same with
// frame seconds that change every frame (the worst a window could hand over).
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "app/AutoplayBot.h"
#include "app/RunRecorder.h"
#include "replay/ReplayCodec.h"
#include "replay/ReplayVerifier.h"
#include "support/BenchGame.h"

namespace ch {
namespace {

constexpr double kMinutes = 5.0;

// Five minutes of real time of a perfect run, recorded; the file of the replay so far.
std::vector<std::uint8_t> recordedRun(bool jitter) {
    bench::BenchGame game;
    RunRecorder recorder(*game.engine, nullptr);
    std::ostringstream out;
    AutoplayBot::Settings settings;
    settings.runs = 0;
    AutoplayBot bot(*game.engine, settings, out);
    game.engine->startScene(1);
    std::mt19937 dice(3);
    // A display's frame with its clock's wobble: 1/60 s give or take half a millisecond.
    std::uniform_real_distribution<float> wobble(-0.0005f, 0.0005f);
    double seconds = 0.0;
    while (seconds < kMinutes * 60.0) {
        const float frame = bench::kFrame + (jitter ? wobble(dice) : 0.0f);
        bot.beforeFrame();
        game.engine->frame(frame);
        bot.afterFrame();
        seconds += frame;
    }
    std::string error;
    std::vector<std::uint8_t> file = recorder.currentFile(error);
    if (file.empty()) {
        std::fprintf(stderr, "replay_bench: %s\n", error.c_str());
    }
    return file;
}

void verify(benchmark::State& state, bool jitter) {
    const std::vector<std::uint8_t> file = recordedRun(jitter);
    const ReplayVerifier verifier(bench::catalog());
    Verdict verdict;
    double cpu = 0.0;
    for (auto _ : state) {
        verdict = verifier.verify(file);
        cpu += verdict.cpuSeconds;
        if (!verdict.ok) {
            state.SkipWithError(verdict.refusal.c_str());
            return;
        }
    }
    const double minutes = verdict.ending.realSeconds / 60.0;
    state.counters["cpu_s_per_min"] = cpu / static_cast<double>(state.iterations()) / minutes;
    state.counters["bytes_per_min"] = static_cast<double>(file.size()) / minutes;
    state.counters["frames"] = static_cast<double>(verdict.ending.frames);
    state.counters["score"] = verdict.ending.score;
}

void BM_VerifySteadyFrames(benchmark::State& state) {
    verify(state, false);
}
BENCHMARK(BM_VerifySteadyFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyWobblingFrames(benchmark::State& state) {
    verify(state, true);
}
BENCHMARK(BM_VerifyWobblingFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ch
