#pragma once

#include <cstdint>
#include <optional>

namespace ch::server {

/// Bytes of a TCP connection's sent data that the peer has acknowledged so far: what it has
/// really taken, however much sits in the buffers on the way. Nothing when the kernel does not
/// say (not a TCP socket).
std::optional<std::uint64_t> bytesAcknowledged(int socket);

}  // namespace ch::server
