/*
 * Hands submissions from posting threads to verifier threads through a deque guarded by one mutex,
 * with held_ counting those taken but not finished. A submission leaves queued_ in take and then
 * ends in done or returns through giveBack, so each take must be followed by exactly one of those
 * two calls.
 */
#include "server/LocalSubmissionQueue.h"

#include "server/VerdictWaiters.h"

namespace ch::server {

LocalSubmissionQueue::LocalSubmissionQueue(std::size_t capacity, VerdictWaiters& waiters)
    : capacity_(capacity), waiters_(waiters) {}

bool LocalSubmissionQueue::busy() {
    std::lock_guard lock(mutex_);
    return queued_.size() + held_ >= capacity_;
}

SubmissionQueue::Put LocalSubmissionQueue::put(const Submission& submission) {
    {
        std::lock_guard lock(mutex_);
        // Held submissions still fill a place: with a capacity of 4, three queued and one held
        // answer Busy.
        if (queued_.size() + held_ >= capacity_) {
            return Put::Busy;
        }
        queued_.push_back({submission, submission.id(), 1});
    }
    ready_.notify_one();
    return Put::Queued;
}

std::optional<TakenSubmission> LocalSubmissionQueue::take(const std::string&,
                                                          std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, wait, [this] { return !queued_.empty(); })) {
        return std::nullopt;
    }
    TakenSubmission taken = std::move(queued_.front());
    queued_.pop_front();
    ++held_;
    return taken;
}

void LocalSubmissionQueue::done(const TakenSubmission& taken, const LeaderboardReply& verdict) {
    {
        std::lock_guard lock(mutex_);
        --held_;
    }
    waiters_.complete(taken.submission.id(), verdict);
}

void LocalSubmissionQueue::giveBack(const TakenSubmission& taken) {
    {
        std::lock_guard lock(mutex_);
        --held_;
        TakenSubmission again = taken;
        ++again.deliveries;
        // No capacity check is needed, as the place only moves from held_ to queued_.
        queued_.push_back(std::move(again));
    }
    ready_.notify_one();
}

}  // namespace ch::server
