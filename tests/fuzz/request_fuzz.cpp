// libFuzzer target: a request off the wire as the score server takes it apart. The HTTP parser
// with the server's limits, the decision on the head, the form parser and the field rules must
// take any bytes without a crash, a leak or undefined behaviour, and keep their promises: a
// form is only ever read from a body within the limit.

#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/RequestRules.h"
#include "server/ScoreRules.h"

namespace {

namespace http = boost::beast::http;

constexpr std::size_t kMaxHeadBytes = 8192;
constexpr std::size_t kMaxBodyBytes = 4096;

void checkForm(std::string_view body) {
    for (const auto& [name, value] : ch::server::parseFormBody(body)) {
        if (name.size() > body.size() || value.size() > body.size()) {
            std::abort();  // decoding only ever shrinks
        }
        ch::server::isValidUserName(value);
        ch::server::parseScore(value);
        ch::server::isValidKey(value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkForm(bytes);

    http::request_parser<http::string_body> parser;
    parser.header_limit(kMaxHeadBytes);
    parser.body_limit(boost::none);
    parser.eager(false);
    boost::beast::error_code error;
    const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
    if (error) {
        ch::server::refusalForParseError(error, kMaxHeadBytes);
        return 0;
    }
    if (!parser.is_header_done()) {
        return 0;
    }
    const ch::server::RoutePolicy policy{true, true, 64, kMaxBodyBytes};
    const auto& head = parser.get().base();
    ch::server::clientAddress("127.0.0.1", "127.0.0.1", head);
    const ch::server::Route route = ch::server::routeRequest(head, policy);
    if (route.kind != ch::server::RouteKind::ReadForm) {
        return 0;
    }
    if (route.bodyBytes > kMaxBodyBytes || parser.content_length().value_or(0) != route.bodyBytes) {
        std::abort();  // a form body is taken only with its one plain length, within the limit
    }
    parser.body_limit(kMaxBodyBytes);
    parser.eager(true);
    const std::string_view rest = bytes.substr(used);
    if (!parser.is_done()) {  // a length of 0 ends the request with its head
        parser.put(boost::asio::buffer(rest.data(), rest.size()), error);
    }
    if (!error && parser.is_done()) {
        if (parser.get().body().size() != route.bodyBytes) {
            std::abort();
        }
        checkForm(parser.get().body());
    }
    return 0;
}
