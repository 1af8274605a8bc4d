/*
 * Holds the callbacks of posts that wait for a verdict and answers each one once: with the
 * verdict, or with a "still verifying" reply when its time runs out or the object is destroyed.
 * Whoever takes a callback out of the shared map under the mutex is the one to call it, so
 * complete() and the watcher thread cannot both answer the same post.
 */
#include "server/VerdictWaiters.h"

#include <algorithm>
#include <charconv>

namespace ch::server {

LeaderboardReply VerdictWaiters::stillVerifying() {
    return {202, "the run is being verified: post it again later for the verdict", 0};
}

std::string VerdictWaiters::encode(const LeaderboardReply& verdict) {
    return std::to_string(verdict.status) + " " + std::to_string(verdict.retryAfter) + " " +
           verdict.text;
}

// Reads what encode() writes: "200 0 ok" gives status 200, retryAfter 0 and text "ok". Each number
// needs a space after it, so "200 0" is refused while "200 0 " has an empty text.
std::optional<LeaderboardReply> VerdictWaiters::decode(std::string_view line) {
    LeaderboardReply verdict;
    const auto number = [&line](int& value) {
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (error != std::errc{} || end == line.data() + line.size() || *end != ' ') {
            return false;
        }
        line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
        return true;
    };
    if (!number(verdict.status) || !number(verdict.retryAfter) || verdict.status < 200 ||
        verdict.status > 599) {
        return std::nullopt;
    }
    verdict.text = line;
    return verdict;
}

// The thread may run before the constructor returns, so the members watch() uses must be declared
// ahead of watcher_.
VerdictWaiters::VerdictWaiters(std::chrono::milliseconds wait)
    : wait_(wait), watcher_([this] { watch(); }) {}

VerdictWaiters::~VerdictWaiters() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that the watcher cannot miss it between testing the flag and
        // going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    watcher_.join();
    for (auto& [id, waiter] : waiters_) {
        waiter.done(stillVerifying());
    }
}

void VerdictWaiters::wait(const std::string& id, Done done) {
    {
        std::lock_guard lock(mutex_);
        waiters_.emplace(id, Waiter{Clock::now() + wait_, std::move(done)});
    }
    // With no one waiting the watcher sleeps without a deadline, and would not notice this post's
    // due time unless woken.
    changed_.notify_all();
}

bool VerdictWaiters::waiting(const std::string& id) {
    std::lock_guard lock(mutex_);
    return waiters_.contains(id);
}

// A verdict for an id without waiters is not kept, so wait() has to come first.
void VerdictWaiters::complete(const std::string& id, const LeaderboardReply& verdict) {
    std::vector<Done> told;
    {
        std::lock_guard lock(mutex_);
        const auto [first, last] = waiters_.equal_range(id);
        for (auto it = first; it != last; ++it) {
            told.push_back(std::move(it->second.done));
        }
        waiters_.erase(first, last);
    }
    // Called without the lock, so a callback may use this object again without deadlock.
    for (Done& done : told) {
        done(verdict);
    }
}

// Answers the posts whose time is up; there are few at once, so a look at all of them is cheap.
void VerdictWaiters::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const auto now = Clock::now();
        std::vector<Done> late;
        auto next = Clock::time_point::max();
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (it->second.due <= now) {
                late.push_back(std::move(it->second.done));
                it = waiters_.erase(it);
            } else {
                next = std::min(next, it->second.due);
                ++it;
            }
        }
        if (!late.empty()) {
            lock.unlock();
            for (Done& done : late) {
                done(stillVerifying());
            }
            lock.lock();
            // The map may have changed while the lock was released, so next is out of date and
            // stopping_ needs another look.
            continue;
        }
        if (next == Clock::time_point::max()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, next);
        }
    }
}

}  // namespace ch::server
