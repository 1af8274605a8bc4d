#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "server/SubmissionQueue.h"

namespace ch::server {

class VerdictWaiters;

/// The queue of one server process (on SQLite): submissions wait in memory for the server's own
/// verifiers, and a verdict goes straight to the posts waiting for it. A server that stops drops
/// what is still queued; its posters were told only that their runs are being verified, and a
/// post of the same run again queues it again.
class LocalSubmissionQueue final : public SubmissionQueue {
  public:
    LocalSubmissionQueue(std::size_t capacity, VerdictWaiters& waiters);

    Put put(const Submission& submission) override;
    bool busy() override;
    std::optional<TakenSubmission> take(const std::string& worker,
                                        std::chrono::milliseconds wait) override;
    void stillHeld(const TakenSubmission&, const std::string&) override {}
    void done(const TakenSubmission& taken, const LeaderboardReply& verdict) override;
    void giveBack(const TakenSubmission& taken) override;

  private:
    std::size_t capacity_;
    VerdictWaiters& waiters_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TakenSubmission> queued_;
    std::size_t held_ = 0;
};

}  // namespace ch::server
