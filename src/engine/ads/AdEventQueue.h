#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace ch {

/// Hands ad events from whichever thread reports them to the main thread. post() may be called
/// from any thread; drain() runs on the main thread and handles every posted event, one at a
/// time and in the order posted, including those that handlers post while it runs.
class AdEventQueue {
  public:
    using Event = std::function<void()>;

    /// Thread-safe.
    void post(Event event);
    /// Main thread only. Runs no event while holding the lock, so a handler may post.
    void drain();
    /// Events posted and not yet handled (thread-safe).
    std::size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::deque<Event> events_;
};

}  // namespace ch
