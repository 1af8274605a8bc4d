#include "server/RequestRules.h"

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/string.hpp>

#include <algorithm>
#include <iterator>

namespace ch::server {

namespace http = boost::beast::http;

namespace {

// Empty text fails, and so do signs, inner spaces and hex forms such as "0x10", which leaves the
// digit loop in routeRequest nothing to check.
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Route refuse(int status, std::string text) {
    return Route{RouteKind::Refuse, Refusal{status, std::move(text), {}}, 0};
}

// Strips spaces and tabs, the optional white space HTTP allows around a field value. The result is
// a view into the caller's text, not a copy.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

Route formRoute(const http::request_header<>& head, const RoutePolicy& policy);

}  // namespace

std::string_view targetPath(std::string_view target) {
    // Without a "?" find gives npos and substr returns the whole target. "/LeaderBoard.php?x=1"
    // gives "/LeaderBoard.php".
    return target.substr(0, target.find('?'));
}

Route routeRequest(const http::request_header<>& head, const RoutePolicy& policy) {
    if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) >
        policy.maxHeaderFields) {
        return refuse(431,
                      "more than " + std::to_string(policy.maxHeaderFields) + " header fields");
    }
    // A length beside any transfer coding, "identity" too, is read one way by this server and
    // may be read the other by a proxy in front of it: the request is refused whatever it is.
    if (head.count(http::field::transfer_encoding) > 0 &&
        head.count(http::field::content_length) > 0) {
        return refuse(400, "Transfer-Encoding and Content-Length together");
    }
    const std::string_view path = targetPath(head.target());
    const http::verb method = head.method();
    if (path != protocol::kLeaderboardPath) {
        if (policy.webRoot && (method == http::verb::get || method == http::verb::head)) {
            return Route{RouteKind::ServeFile, {}, 0};
        }
        return refuse(404, "not found");
    }
    if (method == http::verb::options && policy.crossOrigin) {
        return Route{RouteKind::Preflight, {}, 0};
    }
    if (method != http::verb::post) {
        Route route = refuse(405, "only POST is served here");
        route.refusal.headers.emplace_back("Allow", policy.crossOrigin ? "POST, OPTIONS" : "POST");
        return route;
    }
    return formRoute(head, policy);
}

namespace {

// A POST to the leaderboard: its body is read when it is a plain form within the limit.
Route formRoute(const http::request_header<>& head, const RoutePolicy& policy) {
    // The body's framing: one plain length, the bytes as they are. A coded body (chunked,
    // compressed) could hold any amount once decoded, so none is taken.
    const auto coding = head.find(http::field::transfer_encoding);
    if (coding != head.end() && !boost::beast::iequals(trimmed(coding->value()), "identity")) {
        return refuse(411, "a Content-Length is required");
    }
    for (auto field = head.find(http::field::content_encoding); field != head.end();
         field = std::next(field)) {
        if (field->name() != http::field::content_encoding) {
            break;
        }
        if (!boost::beast::iequals(trimmed(field->value()), "identity")) {
            return refuse(415, "compressed bodies are not taken");
        }
    }
    const std::size_t lengths = head.count(http::field::content_length);
    if (lengths == 0) {
        return refuse(411, "a Content-Length is required");
    }
    const std::string_view length = trimmed(head[http::field::content_length]);
    if (lengths > 1 || !allDigits(length)) {
        return refuse(400, "one Content-Length of decimal digits is required");
    }
    // Leading zeros aside, more than 19 digits cannot be a length this server takes.
    const std::string_view digits =
        length.substr(std::min(length.find_first_not_of('0'), length.size()));
    std::size_t bytes = 0;
    if (digits.size() > 18) {
        bytes = policy.maxBodyBytes + 1;
    } else {
        for (const char c : digits) {
            bytes = bytes * 10 + static_cast<std::size_t>(c - '0');
        }
    }
    if (bytes > policy.maxBodyBytes) {
        return refuse(413, "request body over " + std::to_string(policy.maxBodyBytes) + " bytes");
    }
    const std::string_view type = head[http::field::content_type];
    if (!type.starts_with("application/x-www-form-urlencoded")) {
        return refuse(415, "the body must be an application/x-www-form-urlencoded form");
    }
    Route route{RouteKind::ReadForm, {}, bytes};
    const auto expect = head.find(http::field::expect);
    if (expect != head.end() && head.version() >= 11) {
        if (!boost::beast::iequals(trimmed(expect->value()), "100-continue")) {
            return refuse(417, "only \"Expect: 100-continue\" is taken");
        }
        route.continueFirst = bytes > 0;
    }
    return route;
}

}  // namespace

std::optional<Refusal> refusalForParseError(const boost::beast::error_code& error,
                                            std::size_t maxHeadBytes) {
    // end_of_stream is the peer leaving between requests, partial_message the peer leaving
    // inside one: nothing to answer to. Errors of the socket are not the request's either.
    if (error == http::error::end_of_stream || error == http::error::partial_message ||
        error.category() != http::make_error_code(http::error::header_limit).category()) {
        return std::nullopt;
    }
    if (error == http::error::header_limit || error == http::error::buffer_overflow) {
        return Refusal{431, "request head over " + std::to_string(maxHeadBytes) + " bytes", {}};
    }
    if (error == http::error::body_limit) {
        return Refusal{413, "request body too large", {}};
    }
    if (error == http::error::bad_content_length) {
        return Refusal{400, "one Content-Length of decimal digits is required", {}};
    }
    // Whatever else the HTTP category reports is a malformed head.
    return Refusal{400, "bad request", {}};
}

std::string clientAddress(const std::string& peer, const std::string& trustedProxy,
                          const http::request_header<>& head) {
    // The addresses are compared as text, so the configured proxy must be spelled the way the peer
    // address is.
    if (trustedProxy.empty() || peer != trustedProxy) {
        return peer;
    }
    // The proxy appends the address it saw to whatever the client sent, so only the last entry
    // of the last field is its word; the earlier ones are the client's own claims.
    std::string_view last;
    for (const auto& field : head) {
        if (boost::beast::iequals(field.name_string(), "X-Forwarded-For")) {
            // Overwritten on each match, so the last such field wins. From "a, b" the code below
            // takes " b" and trims it to "b".
            last = field.value();
        }
    }
    const std::size_t comma = last.rfind(',');
    const std::string candidate(
        trimmed(comma == std::string_view::npos ? last : last.substr(comma + 1)));
    boost::system::error_code bad;
    const auto address = boost::asio::ip::make_address(candidate, bad);
    // Text that is not a numeric address, or no such field at all, falls back to the peer. The
    // error_code overload reports bad text without throwing.
    if (bad || candidate.empty()) {
        return peer;
    }
    // An IPv4 client written in mapped IPv6 form is turned back into plain IPv4, so both spellings
    // count as one client. The other return likewise gives the library's uniform spelling, not the
    // text received.
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6())
            .to_string();
    }
    return address.to_string();
}

}  // namespace ch::server
