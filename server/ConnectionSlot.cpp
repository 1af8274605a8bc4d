/*
 * Returns a connection's place and its handshake to the counter through two atomic flags, with the
 * destructor releasing whatever is still held.
 */
#include "server/ConnectionSlot.h"

namespace ch::server {

ConnectionSlot::ConnectionSlot(ConnectionCounter& counter, ClientKeys client, bool exempt,
                               bool handshake)
    : counter_(counter), client_(std::move(client)), exempt_(exempt), handshake_(handshake) {}

ConnectionSlot::~ConnectionSlot() {
    release();
}

void ConnectionSlot::handshakeEnded() {
    // Of several callers, exchange() shows true to just one.
    if (handshake_.exchange(false)) {
        counter_.handshakeEnded(client_, exempt_);
    }
}

void ConnectionSlot::release() {
    handshakeEnded();
    if (held_.exchange(false)) {
        counter_.close(client_, exempt_);
    }
}

}  // namespace ch::server
