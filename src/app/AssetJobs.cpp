#include "app/AssetJobs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace ch {

namespace {
// Threads beside the calling one at the most: the pieces are few and unequal (the two music loops
// take longest), so more would only wait.
constexpr unsigned kMostHelpers = 7;
}  // namespace

void runAssetJobs(std::span<const std::function<void()>> jobs) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            jobs[i]();
        }
    };
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const auto helpers = static_cast<unsigned>(
        std::min<std::size_t>({cores - 1, kMostHelpers, jobs.size() > 0 ? jobs.size() - 1 : 0}));
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones running (and this one) do the rest.
            break;
        }
    }
    work();
    for (std::thread& t : threads) {
        t.join();
    }
}

bool assetsCanWait() {
    return false;
}

bool runBeside(const std::function<void()>& elsewhere, const std::function<void()>& here) {
    std::thread other;
    try {
        other = std::thread(elsewhere);
    } catch (const std::system_error&) {
        // No thread to be had: one after the other, then.
        elsewhere();
    }
    here();
    if (other.joinable()) {
        other.join();
    }
    return true;
}

}  // namespace ch
