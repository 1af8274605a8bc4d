#pragma once

#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace ch::server {

class ConnectionSlot;

/// A connection the server may close to make room for a newer one.
class Evictable {
  public:
    virtual ~Evictable() = default;
    /// Closes the connection soon, on its own thread; its place in the counts is given back
    /// already.
    virtual void evict() = 0;
};

/// The connections of one I/O thread that wait for their clients, oldest wait first: those in
/// a TLS handshake, and those waiting for a request (a new connection's first, or a kept-alive
/// one's next) until its head has come. A connection that is being served is in neither list.
/// When the server is crowded it closes the oldest of them before it turns anyone away. Safe to
/// call from any thread: the connection's own joins and leaves, another's takes.
class WaitingConnections {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Kind { Handshake, Request };

    struct Place;

  private:
    struct Entry {
        std::weak_ptr<Evictable> connection;
        Place* place;
        ConnectionSlot* slot;
        int socket;
        Clock::time_point since;
    };

  public:
    /// A connection's place in a list, kept in the connection; touched under the list's lock.
    struct Place {
        std::optional<std::list<Entry>::iterator> at;
        Kind kind = Kind::Request;
        bool evicted = false;
        bool heard = false;  ///< a handshake whose hello has come whole
    };

    /// Enters the connection (its socket `socket`) in the list of `kind` as waiting since
    /// `since`.
    void join(Place& place, Kind kind, std::weak_ptr<Evictable> connection, ConnectionSlot& slot,
              int socket, Clock::time_point since);
    /// Takes the connection out; false when it was closed to make room meanwhile (then it ends).
    bool leave(Place& place);
    /// A handshake's hello has come whole: the client is doing its part.
    void heard(Place& place);
    /// When the oldest of `kind` began waiting; nothing when there is none.
    std::optional<Clock::time_point> oldest(Kind kind);
    /// Takes out the one to close first among `kind`, gives back its place in the counts and
    /// says it is evicted; gives the connection to close (expired when it ended meanwhile).
    std::weak_ptr<Evictable> evictOldest(Kind kind);

  private:
    /// The one to close first: the oldest of the first few that are not the client's turn to
    /// be served, so that a player is not cut off on the way in. Among handshakes, one whose
    /// hello has not come whole; among requests, one whose client has sent nothing the server
    /// has yet to read. The oldest when all of those few are.
    std::list<Entry>::iterator firstToClose(Kind kind);

    std::mutex mutex_;
    std::list<Entry> lists_[2];
};

}  // namespace ch::server
