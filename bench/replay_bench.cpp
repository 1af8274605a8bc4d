// What a replay costs: the CPU a verification takes per minute of play (a five-minute run should
// verify in under 1.5 s of one core), and the replay's bytes per minute of play (ten minutes
// should fit in 32 KiB). The runs are the bot's: a run without mistakes, recorded for five (or
// ten: the argument, in minutes) minutes of frames of 1/60 s; the same with a display's frames
// wobbling by up to half a millisecond as the window hands them over (FrameSmoother); and with
// those frames handed as measured, every one another value (what the smoother saves).
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>

#include "app/AutoplayBot.h"
#include "app/RunRecorder.h"
#include "engine/window/FrameSmoother.h"
#include "engine/window/PointerMapper.h"
#include "replay/ReplayCodec.h"
#include "replay/ReplayVerifier.h"
#include "support/BenchGame.h"

namespace ch {
namespace {

// `minutes` of real time of a perfect run, recorded; the file of the replay so far.
enum class Frames { Steady, Smoothed, Raw };

std::vector<std::uint8_t> recordedRun(Frames frames, double minutes) {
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
    FrameSmoother smoother;
    double seconds = 0.0;
    while (seconds < minutes * 60.0) {
        const float measured = bench::kFrame + wobble(dice);
        const float frame = frames == Frames::Steady     ? bench::kFrame
                            : frames == Frames::Smoothed ? smoother.next(measured)
                                                         : measured;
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

void verify(benchmark::State& state, Frames frames) {
    const std::vector<std::uint8_t> file = recordedRun(frames, static_cast<double>(state.range(0)));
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
    state.counters["file_bytes"] = static_cast<double>(file.size());
    state.counters["frames"] = static_cast<double>(verdict.ending.frames);
    state.counters["score"] = verdict.ending.score;
}

void BM_VerifySteadyFrames(benchmark::State& state) {
    verify(state, Frames::Steady);
}
BENCHMARK(BM_VerifySteadyFrames)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyWindowFrames(benchmark::State& state) {
    verify(state, Frames::Smoothed);
}
BENCHMARK(BM_VerifyWindowFrames)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyUnsmoothedFrames(benchmark::State& state) {
    verify(state, Frames::Raw);
}
// Ten minutes of these would not fit in a replay (about 129 KB over the 64 KiB cap).
BENCHMARK(BM_VerifyUnsmoothedFrames)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a player's drags cost: ten minutes of frames of 1/60 s in which a finger strokes the
// screen two frames in three, a move every frame, on the window's grid (the replay's inputs
// alone, as the recorder takes them; the game is not played). Argument 0: strokes as a finger
// makes them, its speed changing a little from frame to frame; 1: every move a random jump (no
// finger is that jerky; the bound). Reported: bytes a minute.
void BM_EncodePlayersDrags(benchmark::State& state) {
    const bool jerky = state.range(0) == 1;
    RunReplay replay;
    replay.start.seed = 1;
    std::mt19937 dice(9);
    std::normal_distribution<float> step(0.0f, 18.0f);  // canvas units a frame
    std::normal_distribution<float> push(0.0f, 3.0f);   // canvas units a frame, a frame
    std::uniform_int_distribution<int> stroke(20, 80), rest(5, 40);
    const std::size_t frames = 10 * 60 * 60;
    Vec2 at{0.0f, -560.0f};
    Vec2 speed{0.0f};
    while (replay.frames.size() < frames) {
        speed = Vec2(0.0f);
        const int moves = stroke(dice);
        for (int i = 0; i <= moves + 1 && replay.frames.size() < frames; ++i) {
            ReplayInput in;
            in.pointer.pointerId = 0;
            if (i == 0) {
                in.pointer.kind = PointerEvent::Kind::Down;
            } else if (i == moves + 1) {
                in.pointer.kind = PointerEvent::Kind::Up;
            } else {
                in.pointer.kind = PointerEvent::Kind::Move;
                if (jerky) {
                    speed = {step(dice), step(dice) * 0.1f};
                } else {
                    speed = min(max(speed + Vec2(push(dice), push(dice) * 0.1f), Vec2(-60.0f)),
                                Vec2(60.0f));
                }
                at = PointerMapper::onGrid(
                    {std::clamp(at.x + speed.x, -540.0f, 540.0f), at.y + speed.y});
            }
            in.pointer.position = at;
            replay.inputs.push_back(in);
            replay.frames.push_back({bench::kFrame, 1, 0});
        }
        for (int i = rest(dice); i > 0 && replay.frames.size() < frames; --i) {
            replay.frames.push_back({bench::kFrame, 0, 0});
        }
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string error;
        bytes = ReplayCodec::encode(replay, error, {.fileBytes = 1u << 24}).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes_per_min"] = static_cast<double>(bytes) / 10.0;
    state.counters["moves"] = static_cast<double>(replay.inputs.size());
}
BENCHMARK(BM_EncodePlayersDrags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ch
