#pragma once

#include <functional>
#include <span>

namespace ch {

/// Runs the independent jobs of making the assets (GameAssets::make) and returns when all are
/// done: on the desktop side by side on the machine's cores (the first start then waits for the
/// longest piece rather than for all of them), in the page one after another (it has one thread).
void runAssetJobs(std::span<const std::function<void()>> jobs);

}  // namespace ch
