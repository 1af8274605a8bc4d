#include "engine/net/EndpointPolicy.h"

#include <emscripten/emscripten.h>

#include <string>

namespace ch {

namespace {
// 1 when the browser's URL parser reads `url` as HTTPS to any host or plain HTTP to this machine;
// the browser sends the request to exactly the host its parser finds. A relative URL is read
// against the page's own address, as a request from the page would be.
// clang-format off
EM_JS(int, ch_sends_secrets_safely, (const char* text), {
    let url;
    try {
        const base = typeof location !== "undefined" ? location.href : undefined;
        url = new URL(UTF8ToString(text), base);
    } catch (e) {
        return 0;
    }
    if (url.hostname === "") {
        return 0;
    }
    if (url.protocol === "https:") {
        return 1;
    }
    const host = url.hostname;
    const here = host === "127.0.0.1" || host === "localhost" || host === "[::1]";
    return url.protocol === "http:" && here ? 1 : 0;
});
// clang-format on
}  // namespace

bool sendsSecretsSafely(std::string_view url) {
    return ch_sends_secrets_safely(std::string(url).c_str()) != 0;
}

}  // namespace ch
