#pragma once

#include <functional>

#include "server/VerifyJob.h"

namespace ch {
class ReplayVerifier;
}

namespace ch::server {

/// Plays a job's replay again with the game's own simulation (hostile bytes: the parser's limits
/// hold) and says what it computed: refused when it does not parse, is another build's, holds
/// frame seconds no real display gives, holds more play than `maxPlayedSeconds`, or does not
/// continue the earlier replay of its ticket. `beforePlaying` is told the CPU seconds the play may
/// take, once the replay is parsed and before it is played (a verifier process sets its limit).
VerifierAnswer checkReplay(const ReplayVerifier& verifier, const VerifyJob& job,
                           const std::function<void(double cpuSeconds)>& beforePlaying);

}  // namespace ch::server
