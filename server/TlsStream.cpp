#include "server/TlsStream.h"

#include <openssl/err.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

namespace ch::server {

TlsStream::TlsStream(boost::asio::ip::tcp::socket socket, SSL_CTX& context)
    : socket_(std::move(socket)), context_(&context) {
    boost::system::error_code ignored;
    socket_.non_blocking(true, ignored);  // OpenSSL reads and writes the socket itself
}

TlsStream::~TlsStream() = default;

TlsStream::Step TlsStream::helloState() {
    // A TLS record's head: its type (22, a handshake), the protocol's major version (3) and
    // minor version, and the length of what follows.
    unsigned char head[5] = {};
    const ssize_t got = ::recv(socket_.native_handle(), head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0) {
        return Step::Ended;
    }
    if (got < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK ? Step::Nothing : Step::Ended;
    }
    if (head[0] != 22 || (got >= 2 && head[1] != 3)) {
        return Step::Failed;
    }
    if (got < static_cast<ssize_t>(sizeof head)) {
        return Step::WantRead;
    }
    const std::size_t length = (std::size_t{head[3]} << 8) | head[4];
    if (length == 0 || length > kMaxHelloBytes) {
        return Step::Failed;
    }
    int waiting = 0;
    if (::ioctl(socket_.native_handle(), FIONREAD, &waiting) != 0) {
        return Step::Ended;
    }
    return static_cast<std::size_t>(waiting) >= sizeof head + length ? Step::Done : Step::WantRead;
}

TlsStream::Step TlsStream::stepOf(int result) {
    if (result == 1) {
        return Step::Done;
    }
    switch (SSL_get_error(ssl_.get(), result)) {
        case SSL_ERROR_WANT_READ:
            return Step::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return Step::WantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return Step::Ended;
        default:
            // A client that fails the handshake or breaks a record says nothing worth keeping.
            ERR_clear_error();
            return Step::Failed;
    }
}

bool TlsStream::pending() const {
    return ssl_ && SSL_has_pending(ssl_.get()) == 1;
}

void TlsStream::close() {
    boost::system::error_code ignored;
    socket_.close(ignored);
    if (helloTimer_) {
        helloTimer_->cancel();
    }
}

}  // namespace ch::server
