#pragma once

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "server/RequestRules.h"

namespace ch::server {

class ServerCore;

/// One client connection, plain (`boost::beast::tcp_stream`) or TLS
/// (`boost::beast::ssl_stream<boost::beast::tcp_stream>`). It reads one request at a time and
/// answers it before reading the next, so pipelined requests are answered in order. Every wait
/// is bounded: an idle connection by the keep-alive time, a request from its first byte to the
/// end of its body by the request time, whatever the trickle, a reply by the request time. A
/// refused request ends the connection, so its unread body is never taken for a request.
template <class Stream>
class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
  public:
    /// `peer` is the client's address; the connection counts as open in the core's counter
    /// under `counted` until it ends.
    HttpConnection(Stream stream, ServerCore& core, std::string peer, std::string counted,
                   bool exempt);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void run();

  private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
    static constexpr bool kTls = !std::is_same_v<Stream, boost::beast::tcp_stream>;

    boost::beast::tcp_stream& socket();
    void awaitRequest();
    void beginRequest();
    void onHead(const boost::beast::error_code& error);
    void onBody(const boost::beast::error_code& error);
    void onDeadline();
    void answerForm();
    void serveFile();
    void answerPreflight();
    void reply(int status, std::string text, const Refusal* refusal, bool close);
    template <class Message>
    void send(std::shared_ptr<Message> message, bool close, std::chrono::seconds limit);
    void onWritten(const boost::beast::error_code& error, bool close);
    void finish();
    void drain();

    Stream stream_;
    ServerCore& core_;
    std::string peer_;
    std::string counted_;
    bool exempt_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    boost::asio::steady_timer deadline_;
    bool timedOut_ = false;
    bool bodyUnread_ = false;
    std::string origin_;
    std::size_t drained_ = 0;
};

}  // namespace ch::server
