#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "server/Leaderboard.h"

namespace ch::server {

/// The server's diagnostics as whole lines, one at a time whatever thread reports them. A
/// failure that repeats is told once, then as a count every few seconds while it goes on; a
/// storage outage is one line when it starts and one when it ends.
class ServerLog {
  public:
    using Clock = std::chrono::steady_clock;
    /// Between two count lines of one kind of failure (seconds).
    static constexpr std::chrono::seconds kSummaryEvery{5};

    explicit ServerLog(LogSink sink);

    /// One line as it is.
    void line(std::string_view text);
    /// A failure of a kind ("accept", "request"): the first is written, the next ones counted.
    void failure(std::string_view kind, std::string_view text,
                 Clock::time_point now = Clock::now());
    /// The storage failed a request; the first failure of an outage is written.
    void storageFailed(std::string_view what, Clock::time_point now = Clock::now());
    /// The storage answered; ends an outage with a line that counts its failures.
    void storageAnswered(Clock::time_point now = Clock::now());
    /// Writes the counts not yet told (at stop).
    void flush(Clock::time_point now = Clock::now());

  private:
    struct Repeats {
        std::size_t untold = 0;
        Clock::time_point since;
    };
    void tellRepeats(std::string_view kind, Repeats& repeats, Clock::time_point now);
    void write(std::string_view text);

    LogSink sink_;
    std::mutex mutex_;
    std::map<std::string, Repeats, std::less<>> repeats_;
    bool storageDown_ = false;
    std::size_t storageFailures_ = 0;
    Clock::time_point storageDownSince_;
};

}  // namespace ch::server
