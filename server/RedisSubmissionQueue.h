#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "server/RedisPool.h"
#include "server/SubmissionQueue.h"

namespace ch::server {

class ServerLog;
class VerdictWaiters;

/// The queue shared by every server and verifier on one Redis: a stream ("{prefix}:submissions")
/// read by one consumer group, so that any number of verifier processes on any machine take its
/// entries (XREADGROUP) and each entry goes to one of them. An entry stays pending until its
/// worker is done (XACK, then XDEL); a worker renews its hold while it verifies, and an entry
/// whose worker has been silent for `claimAfter` is claimed by the next worker that asks
/// (XAUTOCLAIM), so an entry lost with its worker is not lost. A verdict goes to the posting
/// server's own list ("{prefix}:replies:ID"), which that server reads (BLPOP).
class RedisSubmissionQueue final : public SubmissionQueue {
  public:
    struct Settings {
        /// Entries queued or being verified at most; more are refused as busy.
        std::size_t capacity = 1024;
        /// How long a worker may be silent before its entry goes to another.
        std::chrono::milliseconds claimAfter{10000};
    };

    /// Connects and makes the stream and its group when they do not exist yet (throws
    /// StorageError when Redis cannot be reached).
    RedisSubmissionQueue(RedisOptions options, Settings settings, ServerLog& log);
    ~RedisSubmissionQueue() override;

    Put put(const Submission& submission) override;
    bool busy() override;
    std::optional<TakenSubmission> take(const std::string& worker,
                                        std::chrono::milliseconds wait) override;
    void stillHeld(const TakenSubmission& taken, const std::string& worker) override;
    void done(const TakenSubmission& taken, const LeaderboardReply& verdict) override;
    void giveBack(const TakenSubmission&) override {}

    /// The posting side: the verdicts of this server's submissions go to `waiters`, read by a
    /// thread of its own from the first submission put until this ends. Gives the list they are
    /// sent to.
    std::string listen(VerdictWaiters& waiters);

  private:
    std::optional<TakenSubmission> entryOf(const redisReply* entry);
    void readReplies(VerdictWaiters& waiters);

    RedisPool pool_;
    Settings settings_;
    ServerLog& log_;
    std::string stream_;
    std::string group_ = "verifiers";
    std::string putSha_, doneSha_;
    std::mutex cursorsMutex_;
    std::map<std::string, std::string> cursors_;
    std::string replies_;
    VerdictWaiters* waiters_ = nullptr;
    std::once_flag listening_;
    std::atomic<bool> stopping_{false};
    std::thread listener_;
};

}  // namespace ch::server
