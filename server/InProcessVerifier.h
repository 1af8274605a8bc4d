#pragma once

#include <memory>

#include "server/Verifier.h"

namespace ch {
class SceneCatalog;
class ReplayVerifier;
}  // namespace ch

namespace ch::server {

/// Plays replays in the calling thread, with no limits but the parser's: for the server the game
/// runs in its own process, which only that game posts to. The scenes' assets are made when the
/// first replay comes.
class InProcessVerifier final : public Verifier {
  public:
    InProcessVerifier();
    ~InProcessVerifier() override;

    VerifierAnswer verify(const VerifyJob& job, const std::function<void()>& stillAlive) override;

  private:
    std::unique_ptr<SceneCatalog> catalog_;
    std::unique_ptr<ReplayVerifier> verifier_;
};

}  // namespace ch::server
