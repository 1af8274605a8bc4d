#include "app/AssetJobs.h"

namespace ch {

// The page has one thread: the jobs run one after another.
void runAssetJobs(std::span<const std::function<void()>> jobs) {
    for (const auto& job : jobs) {
        job();
    }
}

bool runBeside(const std::function<void()>&, const std::function<void()>&) {
    return false;
}

bool assetsCanWait() {
    return true;
}

}  // namespace ch
