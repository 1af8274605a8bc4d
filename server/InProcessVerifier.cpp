/*
 * Builds the catalog and the verifier on the first job and uses them again for later ones.
 */
#include "server/InProcessVerifier.h"

#include "content/SceneCatalog.h"
#include "replay/ReplayVerifier.h"
#include "server/ReplayCheck.h"

namespace ch::server {

// Defined here, where the types owned by the unique_ptr members are complete.
InProcessVerifier::InProcessVerifier() = default;
InProcessVerifier::~InProcessVerifier() = default;

VerifierAnswer InProcessVerifier::verify(const VerifyJob& job, const std::function<void()>&) {
    if (!verifier_) {
        catalog_ = std::make_unique<SceneCatalog>();
        verifier_ = std::make_unique<ReplayVerifier>(*catalog_);
    }
    return checkReplay(*verifier_, job, [](double) {});
}

}  // namespace ch::server
