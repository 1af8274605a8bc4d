#include "server/WaitingConnections.h"

#include <sys/ioctl.h>

#include "server/ConnectionSlot.h"

namespace ch::server {

void WaitingConnections::join(Place& place, Kind kind, std::weak_ptr<Evictable> connection,
                              ConnectionSlot& slot, int socket, Clock::time_point since) {
    std::lock_guard lock(mutex_);
    if (place.evicted) {
        return;
    }
    if (place.at) {
        lists_[static_cast<int>(place.kind)].erase(*place.at);
    }
    auto& list = lists_[static_cast<int>(kind)];
    place.kind = kind;
    place.at = list.insert(list.end(), Entry{std::move(connection), &place, &slot, socket, since});
}

bool WaitingConnections::leave(Place& place) {
    std::lock_guard lock(mutex_);
    if (place.at) {
        lists_[static_cast<int>(place.kind)].erase(*place.at);
        place.at.reset();
    }
    return !place.evicted;
}

std::list<WaitingConnections::Entry>::iterator WaitingConnections::firstToClose(
    std::list<Entry>& list) {
    // How many of the oldest are looked at: a few system calls, under the lock.
    constexpr int kLooked = 4;
    int looked = 0;
    for (auto entry = list.begin(); entry != list.end() && looked < kLooked; ++entry, ++looked) {
        int unread = 0;
        if (::ioctl(entry->socket, FIONREAD, &unread) != 0 || unread == 0) {
            return entry;
        }
    }
    return list.begin();
}

std::optional<WaitingConnections::Clock::time_point> WaitingConnections::oldest(Kind kind) {
    std::lock_guard lock(mutex_);
    auto& list = lists_[static_cast<int>(kind)];
    if (list.empty()) {
        return std::nullopt;
    }
    return firstToClose(list)->since;
}

std::weak_ptr<Evictable> WaitingConnections::evictOldest(Kind kind) {
    std::lock_guard lock(mutex_);
    auto& list = lists_[static_cast<int>(kind)];
    if (list.empty()) {
        return {};
    }
    const auto victim = firstToClose(list);
    Entry entry = std::move(*victim);
    list.erase(victim);
    entry.place->at.reset();
    entry.place->evicted = true;
    entry.slot->release();
    return entry.connection;
}

}  // namespace ch::server
