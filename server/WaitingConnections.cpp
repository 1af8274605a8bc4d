/*
 * Keeps waiting connections in one list per kind, in the order they joined, and picks one to close
 * on request. A Place holds the position of its entry and the entry points back to the Place; both
 * change under one mutex so that they agree. Eviction is final for a Place: join() then does
 * nothing and leave() returns false.
 */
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
    // A place has at most one entry, so the old one goes first, while place.kind still names its
    // list.
    if (place.at) {
        lists_[static_cast<int>(place.kind)].erase(*place.at);
    }
    auto& list = lists_[static_cast<int>(kind)];
    place.kind = kind;
    place.heard = false;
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

void WaitingConnections::heard(Place& place) {
    std::lock_guard lock(mutex_);
    place.heard = true;
}

// Needs the mutex held and a list that is not empty. Prefers the oldest silent entry, else the
// oldest of all: if the first 16 handshakes were heard, a silent 17th is not looked at and the
// first is chosen.
std::list<WaitingConnections::Entry>::iterator WaitingConnections::firstToClose(Kind kind) {
    auto& list = lists_[static_cast<int>(kind)];
    // How many of the oldest are looked at: for requests, a system call each, under the lock.
    const int looked = kind == Kind::Handshake ? 16 : 4;
    int seen = 0;
    for (auto entry = list.begin(); entry != list.end() && seen < looked; ++entry, ++seen) {
        if (kind == Kind::Handshake) {
            if (!entry->place->heard) {
                return entry;
            }
            continue;
        }
        int unread = 0;
        // A socket that cannot be asked counts as having nothing unread.
        if (::ioctl(entry->socket, FIONREAD, &unread) != 0 || unread == 0) {
            return entry;
        }
    }
    return list.begin();
}

std::optional<WaitingConnections::Clock::time_point> WaitingConnections::oldest(Kind kind) {
    std::lock_guard lock(mutex_);
    const auto& list = lists_[static_cast<int>(kind)];
    if (list.empty()) {
        return std::nullopt;
    }
    return list.front().since;
}

std::weak_ptr<Evictable> WaitingConnections::evictOldest(Kind kind) {
    std::lock_guard lock(mutex_);
    auto& list = lists_[static_cast<int>(kind)];
    if (list.empty()) {
        return {};
    }
    const auto victim = firstToClose(kind);
    // Moved out first, because erase() destroys the entry.
    Entry entry = std::move(*victim);
    list.erase(victim);
    entry.place->at.reset();
    entry.place->evicted = true;
    entry.slot->release();
    return entry.connection;
}

}  // namespace ch::server
