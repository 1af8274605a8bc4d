/*
 * Checks what the log writes when the same trouble comes again and again, and that lines from
 * several threads stay apart. The timed tests pass the moment of each event as an argument, so
 * seconds of failures play through without waiting, and compare the collected lines with exact
 * text. The log carries the counts from call to call, so the order of calls matters. The last test
 * uses real threads and counts entries into the sink instead.
 */
#include "server/ServerLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace ch::server {
namespace {

using namespace std::chrono_literals;

struct Lines {
    std::vector<std::string> lines;
    // Declared after `lines`, so the vector is built before the log and destroyed after it. The
    // sink holds `this`, so a copied Lines would still write into the first one.
    ServerLog log{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST(ServerLog, RepeatedFailuresAreCounted) {
    Lines out;
    const auto t0 = ServerLog::Clock::time_point{} + 100s;
    out.log.failure("accept failures", "score server: cannot accept: too many open files", t0);
    // These 99 stay untold. With the one at 5 s they make the 100 of the third expected line.
    for (int i = 1; i <= 99; ++i) {
        out.log.failure("accept failures", "score server: cannot accept: too many open files",
                        t0 + i * 10ms);
    }
    out.log.failure("request failures", "score server: request failed: out of memory", t0 + 1s);
    // Five seconds on, the next failure brings the count of those not told.
    out.log.failure("accept failures", "score server: cannot accept: too many open files", t0 + 5s);
    out.log.failure("accept failures", "score server: cannot accept: too many open files", t0 + 6s);
    // Brings out the failure at 6 s, counted since the last report at 5 s, hence 2 s. The request
    // failure was told in full, so nothing is left to say of it.
    out.log.flush(t0 + 7s);
    const std::vector<std::string> expected = {
        "score server: cannot accept: too many open files",
        "score server: request failed: out of memory",
        "score server: 100 more accept failures in the last 5 s",
        "score server: 1 more accept failures in the last 2 s",
    };
    EXPECT_EQ(out.lines, expected);
}

TEST(ServerLog, AStorageOutageIsOneLineWhenItStartsAndOneWhenItEnds) {
    Lines out;
    const auto t0 = ServerLog::Clock::time_point{} + 100s;
    out.log.storageAnswered(StorageCall::Read, t0);
    // The last failure comes at 4663 ms, before 5 s are up, so no count appears in between. The
    // end at 4700 ms is told as 5 s.
    for (int i = 0; i < 4664; ++i) {
        out.log.storageFailed(StorageCall::Read,
                              "cannot reach Redis 127.0.0.1:6379: Connection refused",
                              t0 + i * 1ms);
    }
    out.log.storageAnswered(StorageCall::Read, t0 + 4700ms);
    out.log.storageAnswered(StorageCall::Read, t0 + 5s);
    const std::vector<std::string> expected = {
        "score server: storage reads fail: cannot reach Redis 127.0.0.1:6379: Connection refused",
        "score server: storage reads answer again after 4664 failed in 5 s",
    };
    EXPECT_EQ(out.lines, expected);
}

// On a full disk every write fails and every read answers, thousands of times a second: still
// one line when it starts, a count every few seconds that says reads answer, one when it ends.
TEST(ServerLog, FailedWritesBesideAnsweredReadsAreOneOutage) {
    Lines out;
    const auto t0 = ServerLog::Clock::time_point{} + 100s;
    for (int i = 0; i < 12000; ++i) {
        out.log.storageFailed(StorageCall::Write, "SQLite scores.db: insert failed: disk full",
                              t0 + i * 1ms);
        // An answered read must not end the outage of writes. Counts come at 5000 ms and 10000 ms;
        // the 1999 failures after that show up in the final total of 12000.
        out.log.storageAnswered(StorageCall::Read, t0 + i * 1ms);
    }
    out.log.storageAnswered(StorageCall::Write, t0 + 12s);
    const std::vector<std::string> expected = {
        "score server: storage writes fail: SQLite scores.db: insert failed: disk full",
        "score server: 5000 more storage writes failed in the last 5 s; reads answer",
        "score server: 5000 more storage writes failed in the last 5 s; reads answer",
        "score server: storage writes answer again after 12000 failed in 12 s",
    };
    EXPECT_EQ(out.lines, expected);
}

// The sink is never entered by two threads at once, so no line is cut into by another.
TEST(ServerLog, LinesFromManyThreadsAreWhole) {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> count{0};
    ServerLog log([&](std::string_view) {
        // fetch_add gives the value before adding, so anything but 0 means another thread is
        // inside. The yield below widens the window for an overlap.
        if (inside.fetch_add(1) != 0) {
            ++overlaps;
        }
        std::this_thread::yield();
        ++count;
        inside.fetch_sub(1);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // `t` is copied because the loop goes on changing it.
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i) {
                log.line("score server: line " + std::to_string(t) + "." + std::to_string(i));
            }
        });
    }
    // Joining first makes the counts final: 8 threads times 200 lines is 1600, so none was dropped
    // or merged.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(count.load(), 1600);
    EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
}  // namespace ch::server
