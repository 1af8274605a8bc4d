#pragma once

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/protocol/LeaderboardProtocol.h"

namespace ch::server {

/// A request turned away: a status, a short reason and any headers the status calls for. The
/// connection is closed after it, so nothing of the request that follows is ever taken for a
/// request of its own.
struct Refusal {
    int status = 400;
    std::string text;
    std::vector<std::pair<std::string, std::string>> headers;
};

/// What the server does with a request whose head has been read.
enum class RouteKind {
    Refuse,     ///< answer `refusal` and close
    ReadForm,   ///< read the body (`bodyBytes` of it) and answer it as a leaderboard form
    ServeFile,  ///< a GET or HEAD of a file under the web root
    Preflight,  ///< a browser asking whether its page may post to the leaderboard
};

struct Route {
    RouteKind kind = RouteKind::Refuse;
    Refusal refusal;
    std::size_t bodyBytes = 0;
    /// The client waits for "100 Continue" before it sends the body ("Expect: 100-continue").
    bool continueFirst = false;
};

/// What the server serves besides the leaderboard.
struct RoutePolicy {
    bool webRoot = false;      ///< GET and HEAD of other paths go to the file tree
    bool crossOrigin = false;  ///< OPTIONS of the leaderboard answers a browser's preflight
    std::size_t maxHeaderFields = protocol::kMaxHeaderFields;  ///< more fields than this get 431
    /// A longer declared body gets 413 on its head; RequestReader holds a body that does not
    /// start as an "AddScore" with a replay does to protocol::kMaxBodyBytes.
    std::size_t maxBodyBytes = protocol::kMaxAddScoreBodyBytes;
};

/// Decides on a request from its head alone, before a byte of its body is read: the method and
/// path, the body's framing (one plain decimal Content-Length, no transfer or content coding,
/// never a Transfer-Encoding beside a length, whatever the method), its length, its media type
/// and what the client expects before it sends the body.
Route routeRequest(const boost::beast::http::request_header<>& head, const RoutePolicy& policy);

/// The refusal for a head that the HTTP parser could not take (too long, malformed, bad
/// length); says nothing for errors that are the connection's, such as the peer leaving.
std::optional<Refusal> refusalForParseError(const boost::beast::error_code& error,
                                            std::size_t maxHeadBytes);

/// The client's address for counting: the peer itself, or, when the peer is the trusted proxy
/// and the request carries "X-Forwarded-For", the last address in it (the one the proxy saw).
/// Anything there that is not a numeric address is ignored.
std::string clientAddress(const std::string& peer, const std::string& trustedProxy,
                          const boost::beast::http::request_header<>& head);

/// The path part of a request target, without its query.
std::string_view targetPath(std::string_view target);

}  // namespace ch::server
