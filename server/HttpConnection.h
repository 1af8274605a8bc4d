#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/ConnectionSlot.h"
#include "server/Leaderboard.h"
#include "server/RequestReader.h"
#include "server/RequestRules.h"
#include "server/TlsStream.h"
#include "server/WaitingConnections.h"

namespace ch::server {

class ServerCore;

/// One client connection, plain (`boost::asio::ip::tcp::socket`) or TLS (TlsStream). It reads
/// one request at a time and answers it before reading the next, so pipelined requests are
/// answered in order. Every wait is bounded: a TLS handshake by the handshake time, an idle
/// connection by the keep-alive time, a request's head by the head time and the whole request
/// from its first byte by the request time, whatever the trickle; the storage by the storage's
/// time; a reply by the request time, a file reply by its client's pace. A refused request ends
/// the connection, so its unread body is never taken for a request.
///
/// While it waits for its client (a handshake, a request's head) the connection is listed among
/// its I/O thread's WaitingConnections, so that a crowded server can close the oldest waits to
/// make room. An idle connection holds no read buffer: it waits for the socket to be readable
/// and only then reads.
///
/// One watchdog timer per connection checks the current limit every kWatchdogTick instead of a
/// timer armed and cancelled for every read and write: under load those would be several
/// operations per request on the timer queue.
template <class Stream>
class HttpConnection final : public Evictable,
                             public std::enable_shared_from_this<HttpConnection<Stream>> {
  public:
    /// `peer` is the client's address; `slot` its place in the counts, held until the
    /// connection ends; `waiting` the list of its I/O thread.
    HttpConnection(Stream stream, ServerCore& core, std::string peer,
                   std::unique_ptr<ConnectionSlot> slot, WaitingConnections& waiting);
    ~HttpConnection() override;
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void run();
    void evict() override;

    /// How often the watchdog looks at the limit (milliseconds): the precision of every bound.
    static constexpr std::chrono::milliseconds kWatchdogTick{250};

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

    /// What the connection waits for, which says what an expired limit does.
    enum class Wait {
        Handshake,  ///< the TLS handshake: the connection ends
        Idle,       ///< the next request: the connection ends
        Request,    ///< the rest of a request: 408, then the connection ends
        Storage,    ///< the storage to answer: 503, and its late answer is dropped
        Reply,      ///< the client to take a reply: the connection ends
        FileReply,  ///< the client to take more of a file: too little ends the connection
        Linger,     ///< the client to go after the last reply: the connection ends
    };
    /// What the bytes of the next read go to.
    enum class Reading { Head, Body };

    boost::asio::ip::tcp::socket& socket();
    void watch(Wait wait, std::chrono::seconds limit);
    void tick();
    void end();
    /// Lists the connection as waiting for its client (of `kind`) since now.
    void startWaiting(WaitingConnections::Kind kind);
    /// Takes it off the list; false when it was closed to make room meanwhile.
    bool stopWaiting();

    void shakeHands();
    void awaitRequest();
    void beginRequest();
    /// The bytes received and not yet taken.
    std::string_view received() const;
    /// Reads what the client sends next, then goes on with `next`; answers 408 when the
    /// request's time ran out meanwhile, and ends the connection when the client left.
    void readMore(Reading next);
    void readHead();
    void readBody();
    void refuse(const Refusal& refusal);
    void onHead();
    void onBody();
    void answerForm();
    void storageTooSlow();
    void serveFile();
    void watchSending();
    void sendFileChunk();
    void answerPreflight();
    void reply(int status, std::string text, const Refusal* refusal, bool close);
    void reply(LeaderboardReply answer, const Refusal* refusal, bool close);
    template <class Message>
    void send(std::shared_ptr<Message> message, bool close, std::chrono::seconds limit);
    void onWritten(const boost::beast::error_code& error, bool close);
    void finish();
    void drain();

    /// A file reply on its way: its head, then its body a piece at a time.
    struct FileSend {
        FileSend() = default;
        FileSend(const FileSend&) = delete;
        FileSend& operator=(const FileSend&) = delete;
        ~FileSend();

        boost::beast::http::response<boost::beast::http::empty_body> message;
        std::optional<boost::beast::http::response_serializer<boost::beast::http::empty_body>>
            serializer;
        std::shared_ptr<const std::string> bytes;  ///< the file, when kept in memory
        int fd = -1;                               ///< else the file on disk
        std::vector<char> chunk;                   ///< the piece read from disk
        std::uint64_t offset = 0;
        std::uint64_t left = 0;
        std::string client;  ///< whose share of the upload it takes
        bool close = false;
    };

    Stream stream_;
    ServerCore& core_;
    std::string peer_;
    std::unique_ptr<ConnectionSlot> slot_;
    WaitingConnections& waiting_;
    WaitingConnections::Place place_;
    boost::beast::flat_buffer buffer_;
    RequestReader reader_;
    boost::asio::steady_timer watchdog_;
    Wait wait_ = Wait::Idle;
    Clock::time_point due_;
    /// When the head of the request being read must have come.
    Clock::time_point headDue_;
    bool ended_ = false;
    bool timedOut_ = false;
    bool bodyUnread_ = false;
    std::string origin_;
    std::size_t drained_ = 0;
    std::unique_ptr<FileSend> file_;
    std::uint64_t ackedAtWindow_ = 0;
    bool throttled_ = false;
    /// Counts the storage calls, so that an answer that comes too late is known and dropped.
    std::uint64_t storageCalls_ = 0;
};

}  // namespace ch::server
