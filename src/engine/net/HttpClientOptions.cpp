/*
 * Two text helpers for the web client: one strips a URL down to what may be logged, the other
 * reads a wait in seconds from a header value.
 */
#include "engine/net/HttpClientOptions.h"

#include <algorithm>

namespace ch {

std::string loggableUrl(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const auto scheme = shown.find("://");
    const auto hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const auto at = shown.find('@', hostStart);
    // An '@' after the first slash belongs to the path and stays; without a slash, find() gives
    // npos, which is above any position. So u:p@h/x becomes h/x.
    if (at != std::string::npos && at < shown.find('/', hostStart)) {
        shown.erase(hostStart, at + 1 - hostStart);
    }
    return shown;
}

int retryAfterSeconds(std::string_view header) {
    constexpr int kLongest = 86400;  // s; a server asking more than a day means "much later"
    while (!header.empty() && (header.front() == ' ' || header.front() == '\t')) {
        header.remove_prefix(1);
    }
    while (!header.empty() && (header.back() == ' ' || header.back() == '\t')) {
        header.remove_suffix(1);
    }
    if (header.empty()) {
        return -1;
    }
    long long seconds = 0;
    for (const char c : header) {
        if (c < '0' || c > '9') {
            return -1;
        }
        // Capped at each digit, so a long number cannot overflow.
        seconds = std::min<long long>(seconds * 10 + (c - '0'), kLongest);
    }
    return static_cast<int>(seconds);
}

}  // namespace ch
