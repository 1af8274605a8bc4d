#pragma once
// A run of the autoplay bot on a course seed, recorded as the game records it and taken at the
// frame in which it is lost: what the game posts to the score server then.

#include <cstdint>
#include <string>
#include <vector>

#include "replay/RunReplay.h"

namespace ch::test {

struct RecordedRun {
    RunReplay replay;
    std::vector<std::uint8_t> file;
    /// The run's score at its loss, and the real seconds of its frames then.
    float score = 0.0f;
    double playedSeconds = 0.0;

    /// The file as a form field carries it (base64url).
    std::string field() const;
};

struct BotRunSettings {
    std::uint64_t seed = 1;  ///< the course (a ticket's seed)
    float frameSeconds = 1.0f / 60.0f;
    double mistakes = 0.25;  ///< the bot's chance of missing a hop: higher, shorter runs
    std::uint64_t dice = 1;  ///< the bot's own random choices
    /// Take the run after this many seconds of play, lost or not (0: at its loss).
    double takeAfterSeconds = 0.0;
};

/// The bot's first run of a fresh install (a memory store, offline) on `settings.seed`'s course,
/// taken when it is lost or after the seconds asked.
RecordedRun recordBotRun(const BotRunSettings& settings);

/// A replay's file again after an edit of it (ReplayCodec); empty when the edit made it one the
/// format cannot hold.
std::vector<std::uint8_t> fileOf(const RunReplay& replay);

}  // namespace ch::test
