#pragma once
// A listening TCP socket on 127.0.0.1 at a port the kernel picks: what the tests' small servers
// accept their connections on, so parallel runs never collide.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ch::test {

/// The socket, listening; its port in `port`.
inline int listenOnLoopback(int& port) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 16);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

}  // namespace ch::test
