#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "server/Leaderboard.h"
#include "server/Submission.h"

namespace ch::server {

/// A submission a worker has taken: its entry in the queue and how often it has been handed out.
struct TakenSubmission {
    Submission submission;
    std::string entry;
    int deliveries = 1;
};

/// Where posted runs wait for a verifier. Any number of workers take from it; each submission
/// is handed to one worker at a time and stays the queue's until that worker says it is done, so
/// that one lost with its worker goes to another. Every call may come from any thread.
class SubmissionQueue {
  public:
    enum class Put { Queued, Busy };

    virtual ~SubmissionQueue() = default;
    /// Queues a submission at once, or says the queue is full.
    virtual Put put(const Submission& submission) = 0;
    /// Whether a put would find the queue full now.
    virtual bool busy() = 0;
    /// The next submission for `worker`, waiting up to `wait` for one.
    virtual std::optional<TakenSubmission> take(const std::string& worker,
                                                std::chrono::milliseconds wait) = 0;
    /// The worker still has it (a verification takes a while): it is not handed to another.
    virtual void stillHeld(const TakenSubmission& taken, const std::string& worker) = 0;
    /// The worker is done with it: it leaves the queue and its verdict goes to its poster.
    virtual void done(const TakenSubmission& taken, const LeaderboardReply& verdict) = 0;
    /// The worker could not finish it (the storage failed): it is handed out again later.
    virtual void giveBack(const TakenSubmission& taken) = 0;
};

}  // namespace ch::server
