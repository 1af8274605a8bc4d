/*
 * Checks with counters that runAssetJobs has run each job exactly once by the time it returns, and
 * that runBeside runs both its callables or neither.
 */
#include "app/AssetJobs.h"

#include <atomic>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace ch {
namespace {

TEST(AssetJobs, EveryJobRunsOnceWhateverTheirNumber) {
    for (const std::size_t count : {0u, 1u, 2u, 31u, 200u}) {
        // Atomic because jobs may run on several threads. A count of 0 gives an empty list, which
        // must be accepted too.
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::function<void()>> jobs;
        for (std::size_t i = 0; i < count; ++i) {
            jobs.emplace_back([&runs, i] { ++runs[i]; });
        }
        runAssetJobs(jobs);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(runs[i].load(), 1) << i << " of " << count;
        }
    }
}

TEST(AssetJobs, BesideRunsBothOrNeither) {
    int elsewhere = 0, here = 0;
    if (runBeside([&] { ++elsewhere; }, [&] { ++here; })) {
        EXPECT_EQ(elsewhere, 1);
        EXPECT_EQ(here, 1);
    } else {
        EXPECT_EQ(elsewhere + here, 0) << "one thread only: the caller runs them";
    }
}

}  // namespace
}  // namespace ch
