#pragma once

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ch::server {

/// A TLS connection served with OpenSSL straight on the socket, as cheap as TLS can be until the
/// client has shown it is one. No OpenSSL object exists until the client's first record (its
/// hello) has come whole, which is waited for in the kernel's buffer without reading it, so a
/// half-open handshake costs a socket and nothing more; OpenSSL's buffers are let go whenever
/// they are empty (SSL_MODE_RELEASE_BUFFERS), so an idle connection holds a few kilobytes.
/// (Asio's ssl::stream keeps two 17 KiB buffers and a 34 KiB BIO pair for every connection,
/// whatever it does.)
///
/// A Beast-compatible stream: async_read_some and async_write_some as Asio's, their handlers
/// never called from inside the call that starts them. One read and one write may be in
/// progress at once, on the stream's own executor.
class TlsStream {
  public:
    using executor_type = boost::asio::ip::tcp::socket::executor_type;
    using next_layer_type = boost::asio::ip::tcp::socket;
    using lowest_layer_type = boost::asio::ip::tcp::socket;
    using error_code = boost::system::error_code;

    /// Largest first record a client may send (its hello), in bytes.
    static constexpr std::size_t kMaxHelloBytes = 16 * 1024;

    TlsStream(boost::asio::ip::tcp::socket socket, SSL_CTX& context);
    TlsStream(TlsStream&&) = default;
    ~TlsStream();

    executor_type get_executor() { return socket_.get_executor(); }
    next_layer_type& next_layer() { return socket_; }
    lowest_layer_type& lowest_layer() { return socket_; }

    /// Waits for the client's hello to have come whole, then shakes hands as the server.
    template <class Handler>
    auto async_handshake(Handler&& handler);
    /// Called once the client's hello has come whole, before the handshake goes on.
    void whenHeard(std::function<void()> heard) { heard_ = std::move(heard); }

    template <class MutableBuffers, class Handler>
    auto async_read_some(const MutableBuffers& buffers, Handler&& handler);

    template <class ConstBuffers, class Handler>
    auto async_write_some(const ConstBuffers& buffers, Handler&& handler);

    /// Says the connection ends (close_notify) without waiting for the client's answer.
    template <class Handler>
    auto async_shutdown(Handler&& handler);

    /// Whether decrypted bytes wait to be read (then the socket may have nothing to say).
    bool pending() const;
    /// Closes the socket and stops every wait; the operations in progress end with an error.
    void close();

  private:
    struct FreeSsl {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };
    /// What the connection waits for next. For the hello: Nothing (no byte yet) or WantRead (a
    /// part of it).
    enum class Step { Done, Nothing, WantRead, WantWrite, Failed, Ended };

    struct HandshakeOp;
    struct ReadOp;
    struct WriteOp;
    struct ShutdownOp;

    /// How far the client's hello has come: Done once whole, Nothing or WantRead for more,
    /// Failed when it is not TLS, Ended when the client left.
    Step helloState();
    /// What an OpenSSL call's result asks for.
    Step stepOf(int result);
    /// Waits for what `step` asks for, then resumes `self`.
    template <class Self>
    void await(Step step, Self& self);

    boost::asio::ip::tcp::socket socket_;
    SSL_CTX* context_;
    std::unique_ptr<SSL, FreeSsl> ssl_;
    std::unique_ptr<boost::asio::steady_timer> helloTimer_;
    std::function<void()> heard_;
    std::string gathered_;
};

template <class Self>
void TlsStream::await(Step step, Self& self) {
    socket_.async_wait(step == Step::WantWrite ? boost::asio::ip::tcp::socket::wait_write
                                               : boost::asio::ip::tcp::socket::wait_read,
                       std::move(self));
}

struct TlsStream::HandshakeOp {
    TlsStream& stream;
    std::chrono::milliseconds backoff{2};
    bool helloWhole = false;
    bool started = false;

    template <class Self>
    void operator()(Self& self, error_code error = {}) {
        if (!started) {
            started = true;
            boost::asio::post(stream.get_executor(), std::move(self));
            return;
        }
        if (error) {
            self.complete(error);
            return;
        }
        if (!helloWhole) {
            // The hello is looked at in the kernel's buffer; while it is not whole the next look
            // is a little later, each time twice as late (a readiness wait would fire at once,
            // the bytes being there).
            const Step hello = stream.helloState();
            if (hello == Step::Failed || hello == Step::Ended) {
                self.complete(boost::asio::error::connection_aborted);
                return;
            }
            if (hello == Step::Nothing) {
                stream.await(Step::WantRead, self);  // the first byte is worth a readiness wait
                return;
            }
            if (hello == Step::WantRead) {
                stream.helloTimer_->expires_after(backoff);
                backoff = std::min(backoff * 2, std::chrono::milliseconds(256));
                stream.helloTimer_->async_wait(std::move(self));
                return;
            }
            helloWhole = true;
            stream.helloTimer_.reset();
            if (stream.heard_) {
                stream.heard_();
            }
            stream.ssl_.reset(SSL_new(stream.context_));
            if (!stream.ssl_ ||
                SSL_set_fd(stream.ssl_.get(), stream.socket_.native_handle()) != 1) {
                self.complete(boost::asio::error::no_memory);
                return;
            }
            SSL_set_accept_state(stream.ssl_.get());
        }
        ERR_clear_error();
        const Step step = stream.stepOf(SSL_do_handshake(stream.ssl_.get()));
        if (step == Step::Done) {
            self.complete(error_code{});
        } else if (step == Step::WantRead || step == Step::WantWrite) {
            stream.await(step, self);
        } else {
            self.complete(boost::asio::error::connection_aborted);
        }
    }
};

struct TlsStream::ReadOp {
    TlsStream& stream;
    boost::asio::mutable_buffer buffer;
    bool started = false;

    template <class Self>
    void operator()(Self& self, error_code error = {}) {
        if (!started) {
            started = true;  // never complete inside the call that started the read
            boost::asio::post(stream.get_executor(), std::move(self));
            return;
        }
        if (error) {
            self.complete(error, 0);
            return;
        }
        if (buffer.size() == 0) {
            self.complete(error_code{}, 0);
            return;
        }
        std::size_t got = 0;
        ERR_clear_error();
        const Step step =
            stream.stepOf(SSL_read_ex(stream.ssl_.get(), buffer.data(), buffer.size(), &got));
        if (step == Step::Done) {
            self.complete(error_code{}, got);
        } else if (step == Step::WantRead || step == Step::WantWrite) {
            stream.await(step, self);
        } else {
            self.complete(step == Step::Ended ? error_code(boost::asio::error::eof)
                                              : error_code(boost::asio::error::connection_reset),
                          0);
        }
    }
};

struct TlsStream::WriteOp {
    TlsStream& stream;
    boost::asio::const_buffer buffer;  ///< the same bytes on every try, as OpenSSL wants
    bool started = false;

    template <class Self>
    void operator()(Self& self, error_code error = {}) {
        if (!started) {
            started = true;
            boost::asio::post(stream.get_executor(), std::move(self));
            return;
        }
        if (error) {
            self.complete(error, 0);
            return;
        }
        if (buffer.size() == 0) {
            self.complete(error_code{}, 0);
            return;
        }
        std::size_t wrote = 0;
        ERR_clear_error();
        const Step step =
            stream.stepOf(SSL_write_ex(stream.ssl_.get(), buffer.data(), buffer.size(), &wrote));
        if (step == Step::Done) {
            stream.gathered_.clear();
            self.complete(error_code{}, wrote);
        } else if (step == Step::WantRead || step == Step::WantWrite) {
            stream.await(step, self);
        } else {
            self.complete(boost::asio::error::connection_reset, 0);
        }
    }
};

struct TlsStream::ShutdownOp {
    TlsStream& stream;
    bool started = false;

    template <class Self>
    void operator()(Self& self, error_code error = {}) {
        if (!started) {
            started = true;
            boost::asio::post(stream.get_executor(), std::move(self));
            return;
        }
        if (error || !stream.ssl_) {
            self.complete(error);
            return;
        }
        // Only this side's close_notify: the client's answer is not waited for.
        ERR_clear_error();
        const int result = SSL_shutdown(stream.ssl_.get());
        const Step step = result >= 0 ? Step::Done : stream.stepOf(result);
        if (step == Step::WantWrite) {
            stream.await(step, self);
            return;
        }
        self.complete(error_code{});
    }
};

template <class Handler>
auto TlsStream::async_handshake(Handler&& handler) {
    helloTimer_ = std::make_unique<boost::asio::steady_timer>(socket_.get_executor());
    return boost::asio::async_compose<Handler, void(error_code)>(HandshakeOp{*this}, handler,
                                                                 socket_);
}

template <class MutableBuffers, class Handler>
auto TlsStream::async_read_some(const MutableBuffers& buffers, Handler&& handler) {
    boost::asio::mutable_buffer first;
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers); ++it) {
        if (boost::asio::mutable_buffer(*it).size() > 0) {
            first = *it;
            break;
        }
    }
    return boost::asio::async_compose<Handler, void(error_code, std::size_t)>(ReadOp{*this, first},
                                                                              handler, socket_);
}

template <class ConstBuffers, class Handler>
auto TlsStream::async_write_some(const ConstBuffers& buffers, Handler&& handler) {
    // A head and a small body go out as one record: small pieces are gathered, up to a record.
    constexpr std::size_t kRecord = 16 * 1024;
    boost::asio::const_buffer first;
    std::size_t pieces = 0;
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers); ++it) {
        const boost::asio::const_buffer piece(*it);
        if (piece.size() == 0) {
            continue;
        }
        if (pieces++ == 0) {
            first = piece;
        }
    }
    if (pieces > 1 && first.size() < kRecord) {
        gathered_.clear();
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers) && gathered_.size() < kRecord; ++it) {
            const boost::asio::const_buffer piece(*it);
            const std::size_t take = std::min(piece.size(), kRecord - gathered_.size());
            gathered_.append(static_cast<const char*>(piece.data()), take);
        }
        first = boost::asio::buffer(gathered_);
    }
    return boost::asio::async_compose<Handler, void(error_code, std::size_t)>(WriteOp{*this, first},
                                                                              handler, socket_);
}

template <class Handler>
auto TlsStream::async_shutdown(Handler&& handler) {
    return boost::asio::async_compose<Handler, void(error_code)>(ShutdownOp{*this}, handler,
                                                                 socket_);
}

}  // namespace ch::server
