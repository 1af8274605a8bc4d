#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "replay/ReplayCodec.h"
#include "replay/ReplayPlayer.h"
#include "replay/RunReplay.h"

namespace ch {

class SceneCatalog;

/// What a verification refuses beyond the format's own limits.
struct VerifyRules {
    /// Real seconds a frame may have: what real displays give (500 to 10 frames a second).
    float minFrameSeconds = 1.0f / 500.0f;
    float maxFrameSeconds = 1.0f / 10.0f;
    ReplayLimits limits;
};

/// A verification's answer: the refusal, or what the replay played to.
struct Verdict {
    bool ok = false;
    std::string refusal;  ///< why not, one line, when !ok

    ReplayPlayer::Ending ending;  ///< score, loss, state hash, frames, game and real seconds
    ReplayStart::Course course = ReplayStart::Course::Seed;
    std::uint64_t seed = 0;  ///< the course seed (Course::Seed)
    /// The frames' real seconds.
    float minFrameSeconds = 0.0f;
    float maxFrameSeconds = 0.0f;
    double meanFrameSeconds = 0.0;
    /// Times the window held the game (hidden, without the focus) during the run.
    int holds = 0;
    /// CPU seconds the process spent on the verification (parse and play).
    double cpuSeconds = 0.0;
};

/// The verification the score server runs: plays a posted replay headless with the game's own
/// simulation and says what it computed. Keeps the scenes' assets between replays, so one
/// verifier serves any number of them (one at a time; a verifier per thread).
class ReplayVerifier {
  public:
    /// `catalog` (the scenes and their assets) must outlive the verifier.
    explicit ReplayVerifier(const SceneCatalog& catalog);

    /// Parses `file` (hostile bytes) and plays it. Refused: a file the format refuses, another
    /// build's stamp, frame seconds outside the rules, stored values the game can never hold,
    /// or a replay that does not fit the game it plays in.
    Verdict verify(std::span<const std::uint8_t> file, const VerifyRules& rules = {}) const;
    /// The same for a replay already parsed.
    Verdict verify(const RunReplay& replay, const VerifyRules& rules = {}) const;

  private:
    const SceneCatalog& catalog_;
};

}  // namespace ch
