#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "server/RequestRules.h"

namespace ch::server {

/// The one way a request comes off the wire, for the connections and the fuzzer alike: Beast's
/// parser with the server's limits, and the framing rules Beast leaves open. First the head, of
/// at most `maxHeadBytes`, without a folded header line; then, when the server takes the body,
/// exactly the declared length of it.
class RequestReader {
  public:
    using Head = boost::beast::http::request_header<>;

    explicit RequestReader(std::size_t maxHeadBytes);

    /// Starts over for the next request.
    void reset();

    /// Offers the bytes received so far, from the first byte of the request on; gives how many
    /// of them were the head (0 until the whole head has come). A head the parser cannot take,
    /// one over the limit or one with a folded line gives a refusal (or, for an error that is
    /// not the request's, a refusal with status 0: just close).
    std::size_t takeHead(std::string_view bytes);
    bool headDone() const { return parser_->is_header_done(); }
    const Head& head() const { return parser_->get().base(); }
    /// Whether the head declares a body: a length above 0 or a transfer coding.
    bool declaresBody() const;

    /// After the head: the body is `bytes` long and is read next. A body longer than
    /// protocol::kMaxBodyBytes is taken only when it starts as an "AddScore" of a run
    /// (protocol::kRunBodyStart): once its first bytes have come, any other gets 413.
    void expectBody(std::size_t bytes);
    /// Offers bytes of the body; gives how many were taken. done() once all of it has come.
    std::size_t takeBody(std::string_view bytes);
    bool done() const { return parser_->is_done(); }
    const std::string& body() const { return parser_->get().body(); }
    /// Whether the client keeps the connection open after this request.
    bool keepAlive() const { return parser_->get().keep_alive(); }

    /// Why the request cannot be taken, once takeHead() or takeBody() has said so.
    const std::optional<Refusal>& refusal() const { return refusal_; }

  private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

    std::size_t maxHeadBytes_;
    bool startChecked_ = false;
    std::optional<Parser> parser_;
    std::optional<Refusal> refusal_;
};

/// Whether a head holds a folded line (obs-fold: a line that starts with a blank continues the
/// field before it), which a proxy in front may read differently. `head` is the head's bytes up
/// to and including the empty line that ends it.
bool hasFoldedLine(std::string_view head);

}  // namespace ch::server
