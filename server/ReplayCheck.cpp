/*
 * Judges one replay by decoding it, adding up its frame times and playing it again through the
 * verifier. The cheap checks come first, so a replay that doesn't parse or holds too much play is
 * refused before any simulation. Answers refused early leave the fields filled from the verdict at
 * their defaults.
 */
#include "server/ReplayCheck.h"

#include <ctime>
#include <numeric>
#include <span>

#include "replay/ReplayCodec.h"
#include "replay/ReplayVerifier.h"

namespace ch::server {

namespace {

// The span owns nothing, so the string must outlive it.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

double cpuNow() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

VerifierAnswer checkReplay(const ReplayVerifier& verifier, const VerifyJob& job,
                           const std::function<void(double cpuSeconds)>& beforePlaying) {
    const double began = cpuNow();
    std::string error;
    const auto replay = ReplayCodec::decode(bytesOf(job.replay), error);
    if (!replay) {
        return VerifierAnswer::refused("the replay does not parse: " + error);
    }
    VerifierAnswer answer;
    if (!job.earlier.empty()) {
        const auto earlier = ReplayCodec::decode(bytesOf(job.earlier), error);
        // A mismatch, or an earlier replay that doesn't parse, only sets this to false; the replay
        // is still played.
        answer.continues = earlier && replay->continues(*earlier);
    }
    // The 0.0 makes the sum a double; an int 0 would cut each partial sum to whole seconds.
    const double played =
        std::accumulate(replay->frames.begin(), replay->frames.end(), 0.0,
                        [](double sum, const ReplayFrame& frame) { return sum + frame.seconds; });
    if (played > job.maxPlayedSeconds) {
        answer.refusal = "the replay holds " + std::to_string(static_cast<long>(played)) +
                         " s of play, more than its ticket has lived";
        answer.realSeconds = played;
        return answer;
    }
    // Must come after the length check, so that the CPU allowance is worked out from a play time
    // already within the job's limit.
    beforePlaying(job.limits.cpuFor(played));
    const Verdict verdict = verifier.verify(*replay);
    answer.ok = verdict.ok;
    answer.refusal = verdict.refusal;
    answer.score = verdict.ending.score;
    answer.lost = verdict.ending.lost;
    answer.stateHash = verdict.ending.stateHash;
    answer.frames = verdict.ending.frames;
    // Every frame's seconds, those after the run's scene ended too: the wall time covers them.
    answer.realSeconds = played;
    answer.holds = verdict.holds;
    answer.seeded = verdict.course == ReplayStart::Course::Seed;
    answer.seed = verdict.seed;
    answer.minFrameSeconds = verdict.minFrameSeconds;
    answer.maxFrameSeconds = verdict.maxFrameSeconds;
    answer.cpuSeconds = cpuNow() - began;
    return answer;
}

}  // namespace ch::server
