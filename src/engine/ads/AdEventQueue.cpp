/*
 * Posting and draining share one locked deque, and drain() locks afresh for each event until it
 * finds none.
 */
#include "engine/ads/AdEventQueue.h"

namespace ch {

void AdEventQueue::post(Event event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

void AdEventQueue::drain() {
    for (;;) {
        Event next;
        {
            std::lock_guard lock(mutex_);
            if (events_.empty()) {
                return;
            }
            next = std::move(events_.front());
            events_.pop_front();
        }
        // Calling an empty std::function throws, so such an event is dropped.
        if (next) {
            next();
        }
    }
}

std::size_t AdEventQueue::pending() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

}  // namespace ch
