#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/AddressGroups.h"

namespace ch::server {

/// The shares of the server's connections: how many are open in all, from each client address
/// and from each group of addresses, and how many TLS handshakes are in progress in all and in
/// each group. One client or one neighbourhood cannot take them all. While the server is
/// crowded (three quarters of its connections open) an address or a group that holds an eighth
/// of its share already gets no more, so the room made for newcomers goes to those that hold
/// few, not to a crowd cycling its connections; likewise for the handshakes in progress. Safe to
/// call from any thread.
class ConnectionCounter {
  public:
    struct Limits {
        int perAddress = 0;          ///< open connections of one address; 0 or less: unbounded
        int perGroup = 0;            ///< of one group
        int total = 0;               ///< in all
        int handshakesPerGroup = 0;  ///< TLS handshakes in progress of one group
        int handshakes = 0;          ///< in all
    };
    enum class Verdict {
        Open,                 ///< counted; give it back with close()
        AddressFull,          ///< this client has its share open already
        GroupFull,            ///< its group has its share open already
        GroupHandshakesFull,  ///< its group has its share of handshakes in progress
    };
    /// What counting one more connection found.
    struct Admission {
        Verdict verdict = Verdict::Open;
        int open = 0;        ///< connections open in all, this one included
        int handshakes = 0;  ///< handshakes in progress in all, this one included
    };

    explicit ConnectionCounter(const Limits& limits);

    /// Counts one more connection of `client`, and one more handshake when `handshake`;
    /// `exempt` skips the shares of its address and group (the trusted proxy carries many
    /// clients).
    Admission open(const ClientKeys& client, bool exempt, bool handshake);
    /// Gives back a connection that open() counted.
    void close(const ClientKeys& client, bool exempt);
    /// Gives back a handshake that open() counted.
    void handshakeEnded(const ClientKeys& client, bool exempt);

    const Limits& limits() const { return limits_; }
    /// From how many open connections of `total` the server is crowded: three quarters.
    static int crowdedAt(int total) { return total / 4 * 3; }
    std::size_t total() const;

  private:
    Limits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, int> byAddress_;
    std::unordered_map<std::string, int> byGroup_;
    std::unordered_map<std::string, int> handshakesByGroup_;
    int open_ = 0;
    int handshakes_ = 0;
};

}  // namespace ch::server
