// Kept apart: the kernel's own tcp.h has the acknowledged bytes that the C library's lacks, and
// the two cannot be included together.
#include "server/TcpProgress.h"

#include <linux/in.h>
#include <linux/tcp.h>
#include <sys/socket.h>

#include <cstddef>

namespace ch::server {

std::optional<std::uint64_t> bytesAcknowledged(int socket) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked) {
        return std::nullopt;
    }
    return info.tcpi_bytes_acked;
}

}  // namespace ch::server
