/*
 * Cuts off query and fragment first, then drops user info only where an "@" comes before the
 * path's first slash.
 */
#include "engine/net/HttpClientOptions.h"

namespace ch {

std::string loggableUrl(const std::string& url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const auto scheme = shown.find("://");
    const auto hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const auto at = shown.find('@', hostStart);
    if (at != std::string::npos && at < shown.find('/', hostStart)) {
        shown.erase(hostStart, at + 1 - hostStart);
    }
    return shown;
}

}  // namespace ch
