#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ch {

/// Settings of the web client.
struct HttpClientOptions {
    /// Longest wait for a connection, TLS included (milliseconds).
    long connectTimeoutMs = 10'000;
    /// Longest a whole transfer may take (milliseconds).
    long totalTimeoutMs = 30'000;
    /// Largest reply body taken (bytes); a transfer past it is aborted as failed.
    std::size_t maxReplyBytes = 64 * 1024;
    /// PEM file of the certificate authorities to trust instead of the system's (for a server
    /// with its own certificate, as in tests). Empty: the system's store.
    std::string caFile;
    /// Connections open to one server at most; further requests wait their turn inside the
    /// client. A server with a thread per connection (the game's own has four) then never sees
    /// more connections than it has threads, and no request waits on another's idle one.
    long maxConnectionsPerHost = 4;
    /// What a failure line in the log starts with.
    std::string logName = "score server";
};

/// The URL as it may stand in the log: without user name, password, query or fragment.
std::string loggableUrl(const std::string& url);

/// A `Retry-After` header's seconds (delay-seconds: decimal digits, spaces around allowed), or -1
/// for none, an HTTP date or anything else; at most a day (86400 s), for what is larger.
int retryAfterSeconds(std::string_view header);

}  // namespace ch
