#pragma once

#include <atomic>

#include "server/AddressGroups.h"
#include "server/ConnectionCounter.h"

namespace ch::server {

/// One connection's place in the counts (and its handshake's, over TLS), given back once: when
/// the handshake or the connection ends, or earlier, from another thread, when the server
/// closes the connection to make room for a newer one.
class ConnectionSlot {
  public:
    /// Takes over a place that `counter` counted for `client`.
    ConnectionSlot(ConnectionCounter& counter, ClientKeys client, bool exempt, bool handshake);
    ~ConnectionSlot();
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;

    /// The handshake is over (or will never be).
    void handshakeEnded();
    /// The connection is over, as the counts see it: its place and its handshake go back.
    void release();

    const ClientKeys& client() const { return client_; }
    bool exempt() const { return exempt_; }

  private:
    ConnectionCounter& counter_;
    ClientKeys client_;
    bool exempt_;
    std::atomic<bool> held_{true};
    std::atomic<bool> handshake_;
};

}  // namespace ch::server
