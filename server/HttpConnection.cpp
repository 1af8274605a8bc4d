#include "server/HttpConnection.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/write.hpp>

#include "server/FileRequest.h"
#include "server/ScoreRules.h"
#include "server/ServerCore.h"
#include "server/TcpProgress.h"

namespace ch::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr const char* kTextType = "text/plain; charset=utf-8";
// The read buffer holds one request head and body and the start of the next pipelined one.
constexpr std::size_t kBufferBytes = ScoreServer::kMaxHeadBytes + ScoreServer::kMaxBodyBytes + 4096;
// Bytes asked of the socket at once while waiting for a request.
constexpr std::size_t kReadChunk = 4096;
// After a refusal the client may still be sending the body that was not read; closing at once
// would reset the connection and could lose the reply on its way. So the rest is read and
// dropped for at most this long (seconds) or this many bytes.
constexpr std::chrono::seconds kLingerTime{1};
constexpr std::size_t kLingerBytes = 64 * 1024;
// A file reply is sent in pieces of this many bytes, each taken from the client's share of the
// upload.
constexpr std::size_t kFileChunk = 64 * 1024;
// A client taking a file reply must take at least this many bytes a second of it, however long
// the whole reply takes.
constexpr std::uint64_t kMinSendRate = 1024;

}  // namespace

template <class Stream>
HttpConnection<Stream>::HttpConnection(Stream stream, ServerCore& core, std::string peer,
                                       std::unique_ptr<ConnectionSlot> slot,
                                       WaitingConnections& waiting)
    : stream_(std::move(stream)),
      core_(core),
      peer_(std::move(peer)),
      slot_(std::move(slot)),
      waiting_(waiting),
      buffer_(kBufferBytes),
      reader_(ScoreServer::kMaxHeadBytes),
      watchdog_(stream_.get_executor()) {}

template <class Stream>
HttpConnection<Stream>::~HttpConnection() {
    waiting_.leave(place_);
}

template <class Stream>
asio::ip::tcp::socket& HttpConnection<Stream>::socket() {
    if constexpr (kTls) {
        return stream_.next_layer();
    } else {
        return stream_;
    }
}

template <class Stream>
void HttpConnection<Stream>::run() {
    tick();
    if constexpr (kTls) {
        shakeHands();
    } else {
        awaitRequest();
    }
}

template <class Stream>
void HttpConnection<Stream>::evict() {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] { self->end(); });
}

template <class Stream>
void HttpConnection<Stream>::startWaiting(WaitingConnections::Kind kind) {
    waiting_.join(place_, kind, this->weak_from_this(), *slot_, socket().native_handle(),
                  Clock::now());
}

template <class Stream>
bool HttpConnection<Stream>::stopWaiting() {
    if (!waiting_.leave(place_)) {
        end();  // closed to make room; the evict() on its way finds it ended
        return false;
    }
    return true;
}

template <class Stream>
void HttpConnection<Stream>::shakeHands() {
    if constexpr (kTls) {
        startWaiting(WaitingConnections::Kind::Handshake);
        // The stream is this connection's: it calls back only while the connection lives.
        stream_.whenHeard([this] { waiting_.heard(place_); });
        watch(Wait::Handshake, std::chrono::seconds(core_.options().handshakeSeconds));
        stream_.async_handshake([self = this->shared_from_this()](const beast::error_code& error) {
            self->slot_->handshakeEnded();
            if (error) {
                self->end();
                return;
            }
            if (self->stopWaiting()) {
                self->awaitRequest();
            }
        });
    }
}

template <class Stream>
void HttpConnection<Stream>::watch(Wait wait, std::chrono::seconds limit) {
    wait_ = wait;
    due_ = Clock::now() + limit;
}

// The watchdog: every tick it compares the time with the limit of what the connection waits
// for. Its pending wait is what keeps an idle connection alive; end() lets it go.
template <class Stream>
void HttpConnection<Stream>::tick() {
    if (ended_) {
        return;
    }
    const auto now = Clock::now();
    if (throttled_) {
        throttled_ = false;
        sendFileChunk();
    }
    if (wait_ == Wait::Idle && buffer_.size() == 0 && buffer_.capacity() > 0) {
        buffer_.shrink_to_fit();  // an idle connection keeps no buffer
    }
    const bool expired = due_ != Clock::time_point{} && now >= due_;
    const bool headLate = wait_ == Wait::Request && !reader_.headDone() &&
                          headDue_ != Clock::time_point{} && now >= headDue_;
    if (expired && wait_ == Wait::FileReply) {
        const auto acked = bytesAcknowledged(socket().native_handle());
        const auto window = static_cast<std::uint64_t>(core_.options().sendWindowSeconds);
        if (acked && *acked - ackedAtWindow_ < kMinSendRate * window) {
            // A reset: what the kernel still holds for this reader goes with it, at once.
            beast::error_code ignored;
            socket().set_option(asio::socket_base::linger(true, 0), ignored);
            end();
            return;
        }
        watchSending();
    } else if (expired && wait_ == Wait::Storage) {
        due_ = {};
        storageTooSlow();
    } else if ((expired || headLate) && wait_ == Wait::Request) {
        // The read in progress ends with an error, and the reader answers 408; again on every
        // tick until it does, in case the read had not reached the socket yet.
        timedOut_ = true;
        beast::error_code ignored;
        socket().cancel(ignored);
    } else if (expired) {
        end();
        return;
    }
    watchdog_.expires_after(kWatchdogTick);
    watchdog_.async_wait([self = this->shared_from_this()](const beast::error_code& error) {
        if (!error) {
            self->tick();
        }
    });
}

template <class Stream>
void HttpConnection<Stream>::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    waiting_.leave(place_);
    slot_->release();
    if constexpr (kTls) {
        stream_.close();
    } else {
        beast::error_code ignored;
        socket().close(ignored);
    }
    watchdog_.cancel();
}

// Between requests the connection may be idle for the keep-alive time, holding no buffer: it
// waits for the socket to have something, and only then reads. The request's own times start
// with its first byte.
template <class Stream>
void HttpConnection<Stream>::awaitRequest() {
    if (buffer_.size() > 0) {
        beginRequest();
        return;
    }
    startWaiting(WaitingConnections::Kind::Request);
    watch(Wait::Idle, std::chrono::seconds(core_.options().keepAliveSeconds));
    if constexpr (kTls) {
        if (stream_.pending()) {
            beginRequest();
            return;
        }
    }
    socket().async_wait(asio::ip::tcp::socket::wait_read,
                        [self = this->shared_from_this()](const beast::error_code& error) {
                            if (error) {
                                self->end();  // idle too long, or the server is stopping
                                return;
                            }
                            self->beginRequest();
                        });
}

template <class Stream>
void HttpConnection<Stream>::beginRequest() {
    timedOut_ = false;
    watch(Wait::Request, std::chrono::seconds(core_.options().requestSeconds));
    headDue_ = Clock::now() + std::chrono::seconds(core_.options().headSeconds);
    reader_.reset();
    readHead();
}

template <class Stream>
std::string_view HttpConnection<Stream>::received() const {
    const auto bytes = buffer_.data();
    return {static_cast<const char*>(bytes.data()), bytes.size()};
}

template <class Stream>
void HttpConnection<Stream>::readMore(Reading next) {
    const std::size_t room = std::min(kReadChunk, buffer_.max_size() - buffer_.size());
    if (room == 0) {
        refuse(Refusal{
            431, "request head over " + std::to_string(ScoreServer::kMaxHeadBytes) + " bytes", {}});
        return;
    }
    stream_.async_read_some(
        buffer_.prepare(room),
        [self = this->shared_from_this(), next](const beast::error_code& error, std::size_t bytes) {
            if (self->timedOut_) {
                self->reply(408, "the request took too long", nullptr, true);
                return;
            }
            if (error) {
                self->end();  // the client left, or the server is stopping
                return;
            }
            self->buffer_.commit(bytes);
            if (next == Reading::Head) {
                self->readHead();
            } else {
                self->readBody();
            }
        });
}

template <class Stream>
void HttpConnection<Stream>::refuse(const Refusal& refusal) {
    if (refusal.status == 0) {
        end();
        return;
    }
    reply(refusal.status, refusal.text, &refusal, true);
}

template <class Stream>
void HttpConnection<Stream>::readHead() {
    const std::size_t used = reader_.takeHead(received());
    if (reader_.refusal()) {
        refuse(*reader_.refusal());
        return;
    }
    if (used == 0) {
        readMore(Reading::Head);
        return;
    }
    buffer_.consume(used);
    onHead();
}

template <class Stream>
void HttpConnection<Stream>::readBody() {
    buffer_.consume(reader_.takeBody(received()));
    if (reader_.refusal()) {
        refuse(*reader_.refusal());
        return;
    }
    if (reader_.done()) {
        onBody();
        return;
    }
    readMore(Reading::Body);
}

template <class Stream>
void HttpConnection<Stream>::onHead() {
    headDue_ = {};
    if (!stopWaiting()) {
        return;
    }
    const auto& head = reader_.head();
    origin_ = std::string(head[http::field::origin]);
    // A body that the request declares but that is not read must not stay on the connection.
    bodyUnread_ = reader_.declaresBody();
    const Route route = core_.route(head, clientAddress(peer_, core_.options().trustedProxy, head));
    switch (route.kind) {
        case RouteKind::ReadForm:
            reader_.expectBody(route.bodyBytes);
            if (route.continueFirst && buffer_.size() < route.bodyBytes) {
                // The client sends the body only once told to go on.
                static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                asio::async_write(
                    stream_, asio::buffer(kContinue.data(), kContinue.size()),
                    [self = this->shared_from_this()](const beast::error_code& error, std::size_t) {
                        if (error) {
                            self->end();
                            return;
                        }
                        self->readBody();
                    });
                return;
            }
            readBody();
            return;
        case RouteKind::ServeFile:
            serveFile();
            return;
        case RouteKind::Preflight:
            answerPreflight();
            return;
        case RouteKind::Refuse:
            reply(route.refusal.status, route.refusal.text, &route.refusal, true);
            return;
    }
}

template <class Stream>
void HttpConnection<Stream>::onBody() {
    bodyUnread_ = false;
    answerForm();
}

// The storage has its own time: when it is up the client gets 503 and whatever the storage
// answers later is dropped (a write may still be stored, which its retry cannot double).
template <class Stream>
void HttpConnection<Stream>::answerForm() {
    const bool close = !reader_.keepAlive();
    const std::uint64_t asked = ++storageCalls_;
    watch(Wait::Storage, core_.answerTime(reader_.body()));
    const auto now = core_.answerForm(
        reader_.body(), clientAddress(peer_, core_.options().trustedProxy, reader_.head()),
        [self = this->shared_from_this(), close, asked](LeaderboardReply answer) {
            // Back from the storage thread onto the connection's own I/O thread.
            asio::post(self->stream_.get_executor(),
                       [self, close, asked, answer = std::move(answer)] {
                           if (self->wait_ == Wait::Storage && self->storageCalls_ == asked) {
                               self->reply(answer, nullptr, close);
                           }
                       });
        });
    if (now) {
        reply(*now, nullptr, close);
    }
}

template <class Stream>
void HttpConnection<Stream>::storageTooSlow() {
    ++storageCalls_;
    core_.storageLate();
    reply(LeaderboardReply{503, "the leaderboard is slow to answer; try again", 1}, nullptr,
          !reader_.keepAlive());
}

template <class Stream>
void HttpConnection<Stream>::reply(int status, std::string text, const Refusal* refusal,
                                   bool close) {
    reply(LeaderboardReply{status, std::move(text), status == 429 ? 1 : 0}, refusal, close);
}

template <class Stream>
void HttpConnection<Stream>::reply(LeaderboardReply answer, const Refusal* refusal, bool close) {
    auto message = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(answer.status), 11);
    message->set(http::field::content_type, kTextType);
    // The text is the client's to read, never a page: names are whatever players typed.
    message->set("X-Content-Type-Options", "nosniff");
    if (refusal) {
        for (const auto& [name, value] : refusal->headers) {
            message->set(name, value);
        }
    }
    if (answer.retryAfter > 0) {
        message->set(http::field::retry_after, std::to_string(answer.retryAfter));
    }
    if (const auto allowed = core_.allowedOrigin(origin_)) {
        message->set(http::field::access_control_allow_origin, *allowed);
        // A page of another origin reads a reply's wait before it posts a run again.
        message->set(http::field::access_control_expose_headers, "Retry-After");
        if (*allowed != "*") {
            message->set(http::field::vary, "Origin");
        }
    }
    message->body() = std::move(answer.text);
    message->keep_alive(!close);
    message->prepare_payload();
    send(std::move(message), close, std::chrono::seconds(core_.options().requestSeconds));
}

template <class Stream>
void HttpConnection<Stream>::serveFile() {
    const auto& head = reader_.head();
    const bool close = !reader_.keepAlive() || bodyUnread_;
    auto file = core_.files()->find(head.target(), head[http::field::accept_encoding]);
    if (!file) {
        reply(404, "not found", nullptr, true);
        return;
    }
    const FileReplyPlan plan = planFileReply(*file, head);
    auto send = std::make_unique<FileSend>();
    auto& message = send->message;
    message.result(static_cast<http::status>(plan.status));
    message.version(11);
    message.set("X-Content-Type-Options", "nosniff");
    // What is sent depends on what the client takes, which caches must know.
    message.set(http::field::vary, "Accept-Encoding");
    message.set(http::field::cache_control, file->cacheControl);
    message.set(http::field::etag, file->etag);
    message.set(http::field::last_modified, httpDate(file->modified));
    if (plan.status != 304) {
        message.set(http::field::content_type, file->type);
        message.set(http::field::accept_ranges, "bytes");
        if (!file->encoding.empty()) {
            message.set(http::field::content_encoding, file->encoding);
        }
        if (!plan.contentRange.empty()) {
            message.set(http::field::content_range, plan.contentRange);
        }
        message.content_length(plan.length);
    }
    message.keep_alive(!close);
    const bool withBody = head.method() == http::verb::get && plan.length > 0;
    if (withBody && !file->bytes) {
        send->fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (send->fd < 0) {
            reply(404, "not found", nullptr, true);
            return;
        }
    }
    send->bytes = std::move(file->bytes);
    send->offset = plan.offset;
    send->left = withBody ? plan.length : 0;
    send->client =
        RateLimiter::clientKey(clientAddress(peer_, core_.options().trustedProxy, reader_.head()));
    send->close = close;
    file_ = std::move(send);
    file_->serializer.emplace(file_->message);
    watchSending();
    http::async_write_header(
        stream_, *file_->serializer,
        [self = this->shared_from_this()](const beast::error_code& error, std::size_t) {
            if (error) {
                self->end();
                return;
            }
            self->sendFileChunk();
        });
}

// A file reply may take long, and does so for as long as the client keeps taking it: over every
// window it must have taken kMinSendRate a second, or the connection ends.
template <class Stream>
void HttpConnection<Stream>::watchSending() {
    watch(Wait::FileReply, std::chrono::seconds(core_.options().sendWindowSeconds));
    ackedAtWindow_ = bytesAcknowledged(socket().native_handle()).value_or(0);
}

template <class Stream>
void HttpConnection<Stream>::sendFileChunk() {
    FileSend& send = *file_;
    if (send.left == 0) {
        const bool close = send.close;
        file_.reset();
        onWritten({}, close);
        return;
    }
    // The client's share of the upload: what it may take now, the rest on a later tick.
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kFileChunk, send.left));
    const std::size_t granted = core_.fileBandwidth().take(send.client, wanted, Clock::now());
    if (granted == 0) {
        throttled_ = true;
        return;
    }
    asio::const_buffer chunk;
    if (send.bytes) {
        chunk = asio::buffer(send.bytes->data() + send.offset, granted);
    } else {
        send.chunk.resize(granted);
        const ssize_t got =
            pread(send.fd, send.chunk.data(), granted, static_cast<off_t>(send.offset));
        if (got != static_cast<ssize_t>(granted)) {
            end();  // the file changed under the reply; the client sees it cut short
            return;
        }
        chunk = asio::buffer(send.chunk);
    }
    asio::async_write(
        stream_, chunk,
        [self = this->shared_from_this(), granted](const beast::error_code& error, std::size_t) {
            if (error) {
                self->end();
                return;
            }
            self->file_->offset += granted;
            self->file_->left -= granted;
            self->sendFileChunk();
        });
}

template <class Stream>
HttpConnection<Stream>::FileSend::~FileSend() {
    if (fd >= 0) {
        ::close(fd);
    }
}

template <class Stream>
void HttpConnection<Stream>::answerPreflight() {
    const bool close = !reader_.keepAlive() || bodyUnread_;
    auto message = std::make_shared<http::response<http::empty_body>>(http::status::no_content, 11);
    message->set("X-Content-Type-Options", "nosniff");
    if (const auto allowed = core_.allowedOrigin(origin_)) {
        message->set(http::field::access_control_allow_origin, *allowed);
        message->set(http::field::access_control_allow_methods, "POST");
        message->set(http::field::access_control_allow_headers, "Content-Type");
        message->set(http::field::access_control_max_age, "600");
        if (*allowed != "*") {
            message->set(http::field::vary, "Origin");
        }
    }
    message->keep_alive(!close);
    send(std::move(message), close, std::chrono::seconds(core_.options().requestSeconds));
}

template <class Stream>
template <class Message>
void HttpConnection<Stream>::send(std::shared_ptr<Message> message, bool close,
                                  std::chrono::seconds limit) {
    watch(Wait::Reply, limit);
    http::async_write(
        stream_, *message,
        [self = this->shared_from_this(), message, close](
            const beast::error_code& error, std::size_t) { self->onWritten(error, close); });
}

template <class Stream>
void HttpConnection<Stream>::onWritten(const beast::error_code& error, bool close) {
    if (error) {
        end();  // the client left or stopped reading: the connection just ends
        return;
    }
    if (close) {
        finish();
        return;
    }
    awaitRequest();
}

// Ends the connection after a reply that said so: the client is told no more is coming and
// whatever it still sends is read and dropped for a moment.
template <class Stream>
void HttpConnection<Stream>::finish() {
    watch(Wait::Linger, kLingerTime);
    if constexpr (kTls) {
        stream_.async_shutdown(
            [self = this->shared_from_this()](const beast::error_code&) { self->end(); });
    } else {
        beast::error_code ignored;
        socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        buffer_.clear();
        drain();
    }
}

template <class Stream>
void HttpConnection<Stream>::drain() {
    if constexpr (!kTls) {
        buffer_.clear();
        stream_.async_read_some(
            buffer_.prepare(kReadChunk),
            [self = this->shared_from_this()](const beast::error_code& error, std::size_t bytes) {
                self->drained_ += bytes;
                if (!error && self->drained_ < kLingerBytes) {
                    self->drain();
                } else {
                    self->end();
                }
            });
    }
}

template class HttpConnection<asio::ip::tcp::socket>;
template class HttpConnection<TlsStream>;

}  // namespace ch::server
