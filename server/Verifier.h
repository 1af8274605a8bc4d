#pragma once

#include <functional>

#include "server/VerifyJob.h"

namespace ch::server {

/// Plays replays again, one at a time. Called from one thread at a time.
class Verifier {
  public:
    virtual ~Verifier() = default;
    /// The verdict on one job. `stillAlive` is called about once a second while it runs (a
    /// queue's worker says it still holds its submission).
    virtual VerifierAnswer verify(const VerifyJob& job,
                                  const std::function<void()>& stillAlive) = 0;
};

}  // namespace ch::server
