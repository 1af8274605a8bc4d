#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ch::server {

/// A host and a TCP port, as given on the command line: "127.0.0.1:8080", "[::1]:8080",
/// "redis.internal:6379".
struct Endpoint {
    std::string host;
    int port = 0;

    /// Back to "host:port", with brackets around an IPv6 address.
    std::string toString() const;
};

/// Reads "HOST:PORT" or "[IPV6]:PORT"; the port must be 0 to 65535. Nothing when malformed.
std::optional<Endpoint> parseEndpoint(std::string_view text);

/// A numeric address of this machine's own loopback: 127.0.0.0/8, ::1 or ::ffff:127.x.y.z.
/// Host names count as not loopback, since what they resolve to can change.
bool isLoopbackAddress(const std::string& host);

/// A numeric IPv4 or IPv6 address (no host name).
bool isNumericAddress(const std::string& host);

}  // namespace ch::server
