/*
 * Turns failure reports from any thread into whole log lines, holding back repeats. Each public
 * call takes the one mutex, updates a counter and writes to the sink while the lock is still held.
 * Counts are told when a later failure arrives after the interval or when flush runs; there is no
 * timer here. The private helpers expect the lock to be held already.
 */
#include "server/ServerLog.h"

#include <cmath>

namespace ch::server {

namespace {

// Rounds to the nearest second, so 5.4 s reads "5 s" and 0.3 s reads "0 s".
std::string seconds(ServerLog::Clock::duration span) {
    const double whole = std::round(std::chrono::duration<double>(span).count());
    return std::to_string(static_cast<long long>(whole)) + " s";
}

std::string_view plural(StorageCall call) {
    return call == StorageCall::Read ? "reads" : "writes";
}

}  // namespace

ServerLog::ServerLog(LogSink sink) : sink_(std::move(sink)) {}

void ServerLog::write(std::string_view text) {
    if (sink_) {
        sink_(text);
    }
}

void ServerLog::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    write(text);
}

void ServerLog::failure(std::string_view kind, std::string_view text, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto found = repeats_.find(kind);
    if (found == repeats_.end()) {
        repeats_.emplace(std::string(kind), Repeats{0, now});
        write(text);
        return;
    }
    ++found->second.untold;
    // Failures at 0, 1, 3 and 5.2 s give the first text at once, then "3 more ... in the last 5 s"
    // at the fourth.
    if (now - found->second.since >= kSummaryEvery) {
        tellRepeats(kind, found->second, now);
    }
}

void ServerLog::tellRepeats(std::string_view kind, Repeats& repeats, Clock::time_point now) {
    if (repeats.untold > 0) {
        write("score server: " + std::to_string(repeats.untold) + " more " + std::string(kind) +
              " in the last " + seconds(now - repeats.since));
    }
    repeats.untold = 0;
    repeats.since = now;
}

// The count line of an outage, which also says how the other kind of call fares.
void ServerLog::tellOutage(StorageCall call, Clock::time_point now) {
    Outage& outage = outages_[static_cast<std::size_t>(call)];
    if (outage.repeats.untold > 0) {
        const StorageCall other =
            call == StorageCall::Read ? StorageCall::Write : StorageCall::Read;
        // Read from the other kind's own state, so it tells what its latest report said and makes
        // no storage call.
        const bool otherDown = outages_[static_cast<std::size_t>(other)].down;
        write("score server: " + std::to_string(outage.repeats.untold) + " more storage " +
              std::string(plural(call)) + " failed in the last " +
              seconds(now - outage.repeats.since) + "; " + std::string(plural(other)) +
              (otherDown ? " fail too" : " answer"));
    }
    outage.repeats.untold = 0;
    outage.repeats.since = now;
}

void ServerLog::storageFailed(StorageCall call, std::string_view what, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Outage& outage = outages_[static_cast<std::size_t>(call)];
    ++outage.failures;
    if (!outage.down) {
        outage.down = true;
        outage.since = now;
        // The first failure is written in full here, so the untold count starts at 0 while
        // failures already holds 1.
        outage.repeats = Repeats{0, now};
        write("score server: storage " + std::string(plural(call)) + " fail: " + std::string(what));
        return;
    }
    ++outage.repeats.untold;
    if (now - outage.repeats.since >= kSummaryEvery) {
        tellOutage(call, now);
    }
}

void ServerLog::storageAnswered(StorageCall call, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Outage& outage = outages_[static_cast<std::size_t>(call)];
    if (outage.down) {
        write("score server: storage " + std::string(plural(call)) + " answer again after " +
              std::to_string(outage.failures) + " failed in " + seconds(now - outage.since));
    }
    // Clears the count and start time, so the next failure opens a new outage with its own first
    // line.
    outage = Outage{};
}

void ServerLog::flush(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (auto& [kind, repeats] : repeats_) {
        tellRepeats(kind, repeats, now);
    }
    for (const StorageCall call : {StorageCall::Read, StorageCall::Write}) {
        if (outages_[static_cast<std::size_t>(call)].down) {
            tellOutage(call, now);
        }
    }
}

}  // namespace ch::server
