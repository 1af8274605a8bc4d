/*
 * Passes diagnostics from several threads to one sink and thins out the repeats. The reporting
 * methods take the mutex and then call write() and tellRepeats(), which lock nothing themselves
 * and rely on it being held. No timer runs here, so a pending count is written only when another
 * failure of its kind arrives or at flush().
 */
#include "server/ServerLog.h"

#include <cmath>

namespace ch::server {

namespace {
std::string seconds(ServerLog::Clock::duration span) {
    const double whole = std::round(std::chrono::duration<double>(span).count());
    return std::to_string(static_cast<long long>(whole)) + " s";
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
    // With failures of one kind at 0, 1, 2 and 6 s, the first is written in full; the last brings
    // `untold` to 3 and, 6 s being past kSummaryEvery, writes "3 more ... in the last 6 s".
    ++found->second.untold;
    if (now - found->second.since >= kSummaryEvery) {
        tellRepeats(kind, found->second, now);
    }
}

void ServerLog::tellRepeats(std::string_view kind, Repeats& repeats, Clock::time_point now) {
    if (repeats.untold > 0) {
        write("score server: " + std::to_string(repeats.untold) + " more " + std::string(kind) +
              " failures in the last " + seconds(now - repeats.since));
    }
    repeats.untold = 0;
    repeats.since = now;
}

void ServerLog::storageFailed(std::string_view what, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Counts the failure that is written too, so the closing line gives the whole outage.
    ++storageFailures_;
    if (!storageDown_) {
        storageDown_ = true;
        storageDownSince_ = now;
        write("score server: " + std::string(what));
    }
}

void ServerLog::storageAnswered(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (storageDown_) {
        write("score server: the storage answers again after " + std::to_string(storageFailures_) +
              " failed requests in " + seconds(now - storageDownSince_));
    }
    storageDown_ = false;
    storageFailures_ = 0;
}

void ServerLog::flush(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (auto& [kind, repeats] : repeats_) {
        tellRepeats(kind, repeats, now);
    }
}

}  // namespace ch::server
