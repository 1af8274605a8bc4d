/*
 * Parses the URL with libcurl's own URL API and judges it by scheme and host alone; text that does
 * not parse, or has no host, is refused.
 */
#include "engine/net/EndpointPolicy.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace ch {

namespace {
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct TextDeleter {
    void operator()(char* p) const { curl_free(p); }
};

std::string part(CURLU* url, CURLUPart which) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, 0) != CURLUE_OK || raw == nullptr) {
        return {};
    }
    // curl_url_get allocates the text, so it is copied out and freed with curl_free.
    const std::unique_ptr<char, TextDeleter> text(raw);
    return text.get();
}
}  // namespace

bool sendsSecretsSafely(std::string_view url) {
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed ||
        curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return false;
    }
    const std::string scheme = part(parsed.get(), CURLUPART_SCHEME);
    const std::string host = part(parsed.get(), CURLUPART_HOST);
    if (host.empty()) {
        return false;
    }
    if (scheme == "https") {
        return true;
    }
    // An IPv6 host comes back in its brackets, hence "[::1]".
    return scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
}

}  // namespace ch
