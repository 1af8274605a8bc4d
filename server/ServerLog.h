#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "server/Leaderboard.h"

namespace ch::server {

/// The two kinds of storage call, whose outages are told apart: on a full disk writes fail while
/// reads still answer.
enum class StorageCall { Read, Write };

/// The server's diagnostics as whole lines, one at a time whatever thread reports them. A
/// failure that repeats is told once, then as a count every few seconds while it goes on. A
/// storage outage, of reads or of writes, is one line when it starts, a count every few seconds
/// while it lasts and one line when it ends; a read that answers does not end an outage of
/// writes.
class ServerLog {
  public:
    using Clock = std::chrono::steady_clock;
    /// Between two count lines of one kind of failure (seconds).
    static constexpr std::chrono::seconds kSummaryEvery{5};

    explicit ServerLog(LogSink sink);

    /// One line as it is.
    void line(std::string_view text);
    /// A failure of a kind, a plural that counts it ("accept failures"): the first is written,
    /// the next ones counted.
    void failure(std::string_view kind, std::string_view text,
                 Clock::time_point now = Clock::now());
    /// A storage call failed; the first failure of an outage is written, the next ones counted.
    void storageFailed(StorageCall call, std::string_view what,
                       Clock::time_point now = Clock::now());
    /// A storage call answered; ends an outage of its kind with a line that counts its failures.
    void storageAnswered(StorageCall call, Clock::time_point now = Clock::now());
    /// Writes the counts not yet told (at stop).
    void flush(Clock::time_point now = Clock::now());

  private:
    struct Repeats {
        std::size_t untold = 0;
        Clock::time_point since;
    };
    struct Outage {
        bool down = false;
        std::size_t failures = 0;
        Clock::time_point since;
        Repeats repeats;
    };
    void tellRepeats(std::string_view kind, Repeats& repeats, Clock::time_point now);
    void tellOutage(StorageCall call, Clock::time_point now);
    void write(std::string_view text);

    LogSink sink_;
    std::mutex mutex_;
    std::map<std::string, Repeats, std::less<>> repeats_;
    std::array<Outage, 2> outages_;
};

}  // namespace ch::server
