/*
 * Converts between "host:port" text and an Endpoint, and classifies numeric addresses. The address
 * checks use inet_pton, which never resolves names, so a host name simply fails them.
 */
#include "server/Endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>

namespace ch::server {

std::string Endpoint::toString() const {
    const bool ipv6 = host.find(':') != std::string::npos;
    // The brackets keep the address's own colons apart from the port's, so parseEndpoint can read
    // the text back.
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<Endpoint> parseEndpoint(std::string_view text) {
    std::string_view host;
    std::string_view port;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        // For "[::1]:8080" close is 4, so the host is the 3 characters from 1 and the port starts
        // at 6. The size test must precede the index.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            return std::nullopt;  // a bare IPv6 address needs brackets
        }
    }
    int number = -1;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first non-digit, so "80x" is caught by the end check and an
    // overflowing number by the error.
    if (host.empty() || port.empty() || error != std::errc{} || end != port.data() + port.size() ||
        number < 0 || number > 65535) {
        return std::nullopt;
    }
    return Endpoint{std::string(host), number};
}

bool isLoopbackAddress(const std::string& host) {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) {
            return true;
        }
        // A mapped address holds its IPv4 octets in bytes 12 to 15.
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

bool isNumericAddress(const std::string& host) {
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

}  // namespace ch::server
