/*
 * Judges a replay by playing it. The overload for bytes decodes the file and hands the result to
 * the overload for parsed replays, which makes the checks that need no engine first (stamp, format
 * ranges, stored values, frame times) and only then builds a ReplayEngine and plays the run to its
 * end. A refusal comes back in the Verdict with its reason, and ok is set only once the played
 * replay has proved to fit the game.
 */
#include "replay/ReplayVerifier.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/log/EngineLog.h"
#include "game/progression/StoreKeys.h"
#include "replay/ReplayEngine.h"
#include "replay/SimulationStamp.h"

namespace ch {

namespace {
// What the game can ever have stored under the keys a run reads; a value outside was not
// earned in this game.
struct StoredRange {
    // Both bounds are inclusive, and integers are converted to float before the comparison.
    std::string_view key;
    float lo;
    float hi;
};
constexpr StoredRange kStoredRanges[] = {
    {kCurrentJetpack.name, 0, 8},   {kCurrentDoubleJump.name, 0, 8},
    {kCurrentX2Speed.name, 0, 8},   {kCurrentBall.name, 0, 5},
    {kCurrentTrail.name, 0, 5},     {kCurrentPlatform.name, 0, 5},
    {kTrailCountry.name, 0, 6},     {kCurrentSkybox.name, 0, 2},
    {kEnabledParticles.name, 0, 1}, {kSensAmount.name, 0, 100},
    {kCurrentMoney.name, 0, 1e9f},  {kCurrentHighScore.name, 0, 1e9f},
};

// Returns a refusal line for the first stored value out of its range, or an empty string when none
// is. Keys without an entry in the table are passed over.
std::string checkStored(const ReplayStart& start) {
    for (const Store::Entry& e : start.store) {
        const auto range = std::find_if(std::begin(kStoredRanges), std::end(kStoredRanges),
                                        [&e](const StoredRange& r) { return r.key == e.key; });
        if (range == std::end(kStoredRanges)) {
            continue;
        }
        float v = 0.0f;
        if (const auto* i = std::get_if<std::int32_t>(&e.value)) {
            v = static_cast<float>(*i);
        } else if (const auto* f = std::get_if<float>(&e.value)) {
            v = *f;
        } else {
            continue;  // a text reads as 0 under a number's key
        }
        // Levels, items and balances are whole; a sensitivity is 0 (not set) or 10 to 100.
        const bool whole = e.key != kSensAmount.name;
        // A level of 9 is over its bound of 8 and one of 2.5 fails the floor test; a sensitivity
        // of 5 falls in the gap between 0 and 10, while 12.5 passes because it need not be whole.
        if (v < range->lo || v > range->hi || (whole && std::floor(v) != v) ||
            (!whole && v != 0.0f && v < 10.0f)) {
            return "the stored \"" + e.key + "\" is one the game never holds";
        }
    }
    return {};
}

// Processor time of the whole process, so work on other threads counts too; only the difference
// between two calls is used.
double cpuNow() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}
}  // namespace

ReplayVerifier::ReplayVerifier(const SceneCatalog& catalog) : catalog_(catalog) {}

Verdict ReplayVerifier::verify(std::span<const std::uint8_t> file, const VerifyRules& rules) const {
    const double began = cpuNow();
    std::string error;
    const auto replay = ReplayCodec::decode(file, error, rules.limits);
    if (!replay) {
        Verdict refused;
        refused.refusal = error;
        refused.cpuSeconds = cpuNow() - began;
        return refused;
    }
    Verdict verdict = verify(*replay, rules);
    // Replaces the figure set by the inner call, which started counting after the decoding.
    verdict.cpuSeconds = cpuNow() - began;
    return verdict;
}

Verdict ReplayVerifier::verify(const RunReplay& replay, const VerifyRules& rules) const {
    const double began = cpuNow();
    Verdict v;
    v.course = replay.start.course;
    v.seed = replay.start.course == ReplayStart::Course::Seed ? replay.start.seed : 0;
    // Returns a copy of v as filled so far, so a late refusal still carries the frame statistics
    // and, after playback, the ending.
    auto refuse = [&v, began](std::string why) {
        v.refusal = std::move(why);
        v.cpuSeconds = cpuNow() - began;
        return v;
    };
    if (replay.stamp != simulationStamp()) {
        return refuse("the replay is another build's (stamp " + stampText(replay.stamp) +
                      "; this build plays " + stampText(simulationStamp()) + ")");
    }
    std::string error;
    // decode() has made this check for a file, but a caller may also pass a replay that never went
    // through it.
    if (!ReplayCodec::validate(replay, error, rules.limits)) {
        return refuse(error);
    }
    if (error = checkStored(replay.start); !error.empty()) {
        return refuse(error);
    }
    // Needs at least one frame, as does the division for the mean below.
    v.minFrameSeconds = replay.frames.front().seconds;
    v.maxFrameSeconds = v.minFrameSeconds;
    double sum = 0.0;
    for (const ReplayFrame& f : replay.frames) {
        v.minFrameSeconds = std::min(v.minFrameSeconds, f.seconds);
        v.maxFrameSeconds = std::max(v.maxFrameSeconds, f.seconds);
        sum += f.seconds;
    }
    v.meanFrameSeconds = sum / static_cast<double>(replay.frames.size());
    v.holds = static_cast<int>(std::count_if(
        replay.inputs.begin(), replay.inputs.end(),
        [](const ReplayInput& in) { return in.kind == ReplayInput::Kind::HoldBegan; }));
    // The extremes decide, not the mean: under the default rules of 0.002 to 0.1 seconds, a single
    // frame of 0.25 refuses a run whose other frames all last 0.016.
    if (v.minFrameSeconds < rules.minFrameSeconds || v.maxFrameSeconds > rules.maxFrameSeconds) {
        return refuse("frame seconds of " + std::to_string(v.minFrameSeconds) + " to " +
                      std::to_string(v.maxFrameSeconds) + " are not a real display's");
    }

    // Declared before playback so that it is destroyed after the engine that writes to it.
    EngineLog log;
    ReplayEngine playback(catalog_, replay, log);
    playback.player().begin();
    playback.player().playToEnd();
    v.ending = playback.player().ending();
    // Asked only after the run has played, because misfits are noted along the way without
    // stopping it.
    if (const std::string unfit = playback.player().unfit(); !unfit.empty()) {
        return refuse("the replay does not fit the game: " + unfit);
    }
    v.ok = true;
    v.cpuSeconds = cpuNow() - began;
    return v;
}

}  // namespace ch
