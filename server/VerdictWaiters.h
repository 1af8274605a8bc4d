#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/Leaderboard.h"

namespace ch::server {

/// The posts waiting for their runs' verdicts, each for a while: the verdict goes to every post
/// of the same submission that waits for it, and a post still waiting when its time is up is
/// told that its run is being verified (202), which a later post of the same run answers.
class VerdictWaiters {
  public:
    using Done = std::function<void(LeaderboardReply)>;
    using Clock = std::chrono::steady_clock;

    /// What a post hears when its time is up before its verdict.
    static LeaderboardReply stillVerifying();
    /// A verdict as one line ("403 0 run refused: ..."), as it is kept and sent between servers,
    /// and back.
    static std::string encode(const LeaderboardReply& verdict);
    static std::optional<LeaderboardReply> decode(std::string_view line);

    explicit VerdictWaiters(std::chrono::milliseconds wait);
    /// Tells every post still waiting that its run is being verified.
    ~VerdictWaiters();
    VerdictWaiters(const VerdictWaiters&) = delete;
    VerdictWaiters& operator=(const VerdictWaiters&) = delete;

    /// `done` hears the verdict of submission `id`, or stillVerifying() once the wait is up.
    void wait(const std::string& id, Done done);
    /// Whether a post of submission `id` waits.
    bool waiting(const std::string& id);
    /// The verdict of submission `id`, to every post of it that waits.
    void complete(const std::string& id, const LeaderboardReply& verdict);

  private:
    struct Waiter {
        Clock::time_point due;
        Done done;
    };
    void watch();

    std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<std::string, Waiter> waiters_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace ch::server
