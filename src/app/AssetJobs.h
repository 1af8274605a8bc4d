#pragma once

#include <functional>
#include <span>

namespace ch {

/// Runs the independent jobs of making the assets (GameAssets::make) and returns when all are
/// done: on the desktop side by side on the machine's cores (the first start then waits for the
/// longest piece rather than for all of them), in the page one after another (it has one thread).
void runAssetJobs(std::span<const std::function<void()>> jobs);

/// Runs `elsewhere` on a thread of its own while `here` runs on this one, and returns when both
/// are done (true); false, having run neither, where there is one thread only (the page).
bool runBeside(const std::function<void()>& elsewhere, const std::function<void()>& here);

/// Whether a start that makes the assets (with no cache to keep them in) leaves what the first
/// frame does not need for after it: in the page, whose one thread would otherwise make all of
/// them before the first frame; not on the desktop, which makes them side by side and keeps them.
bool assetsCanWait();

}  // namespace ch
