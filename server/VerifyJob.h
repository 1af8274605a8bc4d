#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ch::server {

/// What one verification may spend. A verifier process past its CPU seconds is stopped by the
/// kernel (RLIMIT_CPU), one past its memory fails to allocate (RLIMIT_AS), and one past its wall
/// time is killed; each time the replay is refused.
struct VerifyLimits {
    /// CPU seconds of any verification, and more for each minute of play the replay holds
    /// (playing costs about 0.08 s a minute in a release build, 0.3 s under the sanitizers).
    double cpuSeconds = 2.0;
    double cpuSecondsPerMinute = 3.0;
    /// Address space of a verification (bytes); not set under the sanitizers, which reserve
    /// terabytes of it for their shadow memory.
    std::size_t memoryBytes = std::size_t{1} << 30;
    /// The wall time allowed, as a multiple of the CPU seconds (a loaded machine gives a process
    /// a fraction of a core).
    double wallFactor = 4.0;

    /// The CPU seconds of a replay of `playedSeconds` of play.
    double cpuFor(double playedSeconds) const {
        return cpuSeconds + cpuSecondsPerMinute * playedSeconds / 60.0;
    }
};

/// The most play a replay can hold: 2^20 frames (ReplayLimits) of 1/10 s (VerifyRules), in
/// seconds.
inline constexpr double kLongestPlaySeconds = 1048576 * 0.1;

/// A replay to play again: the file's bytes, the replay posted before with the same ticket (which
/// it must continue) if any, and the longest play it may hold (the wall time since its ticket
/// was issued): a longer one is refused before it is played.
struct VerifyJob {
    std::string replay;
    std::string earlier;
    double maxPlayedSeconds = 0.0;
    VerifyLimits limits;
};

/// What a verification found: the refusal, or what the replay played to.
struct VerifierAnswer {
    bool ok = false;
    std::string refusal;
    /// The verifier itself failed on the replay (crashed, ran out of time or memory): the
    /// refusal says which, and the server logs it.
    bool verifierFailed = false;

    float score = 0.0f;
    bool lost = false;
    std::uint64_t stateHash = 0;
    std::uint64_t frames = 0;
    /// Real seconds of the frames, and how often the window held the game during the run.
    double realSeconds = 0.0;
    int holds = 0;
    /// The run was laid from a course seed (a ticket's), and which.
    bool seeded = false;
    std::uint64_t seed = 0;
    float minFrameSeconds = 0.0f;
    float maxFrameSeconds = 0.0f;
    /// The replay is the earlier one played on (true when there was none).
    bool continues = true;
    double cpuSeconds = 0.0;

    /// One line of text, as a verifier process sends it back.
    std::string toLine() const;
    static std::optional<VerifierAnswer> fromLine(std::string_view line);
    static VerifierAnswer refused(std::string why, bool verifierFailed = false);
};

}  // namespace ch::server
