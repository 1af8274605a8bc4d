#include "server/ServerCore.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <malloc.h>

#include <algorithm>

#include "server/Endpoint.h"
#include "server/HttpConnection.h"
#include "server/NameRules.h"
#include "server/RedisScoreBoard.h"
#include "server/RunDesk.h"
#include "server/RunService.h"
#include "server/ScoreRules.h"
#include "server/SqliteScoreBoard.h"
#include "server/TlsStream.h"

namespace ch::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// How long the listener rests after a failed accept (out of file descriptors, say) before it
// tries again, so that it does not spin (milliseconds).
constexpr std::chrono::milliseconds kAcceptRetry{100};
// How often the server looks whether a crowd has gone, and by how many connections it must have
// shrunk for its memory to be handed back.
constexpr std::chrono::seconds kTidyEvery{5};
constexpr int kCrowdGone = 256;
// Connections taken from the listener at once besides the one it announced.
constexpr int kAcceptBatch = 32;
// Storage calls waiting for a storage thread at most; more are answered 503 at once.
constexpr int kMaxQueuedCalls = 1024;
// Bytes of a reply the kernel holds unsent for one connection (see TCP_NOTSENT_LOWAT).
constexpr int kUnsentBytes = 128 * 1024;

// The reason OpenSSL gives for its last failure, e.g. ": key values mismatch".
std::string tlsReason() {
    const char* reason = ERR_reason_error_string(ERR_peek_last_error());
    ERR_clear_error();
    return reason ? std::string(": ") + reason : std::string();
}

// Sets up TLS 1.2 or later with the given certificate chain and key (OpenSSL checks that the
// key belongs to the certificate); says what failed.
bool setUpTls(SSL_CTX& context, const ServerOptions& options, std::string& why) {
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
    SSL_CTX_set_options(
        &context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Buffers only while they hold something; writes a record at a time (see TlsStream).
    SSL_CTX_set_mode(&context, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE |
                                   SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Resumption by tickets, which cost the server no memory; no cache of sessions.
    SSL_CTX_set_session_cache_mode(&context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_num_tickets(&context, 1);
    if (SSL_CTX_use_certificate_chain_file(&context, options.certFile.c_str()) != 1) {
        why = "cannot load the certificate " + options.certFile + tlsReason();
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(&context, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        why = "cannot load the private key " + options.keyFile + tlsReason();
        return false;
    }
    return true;
}

// The address as text, an IPv4 client on an IPv6 socket as plain IPv4.
std::string addressText(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

// A reply written straight to a connection that is turned away before it is served: the
// socket is new, so the few bytes fit in its buffer and the write does not wait.
void turnAway(tcp::socket& socket, int status, std::string_view reason) {
    const std::string text(reason);
    const std::string reply = "HTTP/1.1 " + std::to_string(status) +
                              (status == 429 ? " Too Many Requests" : " Service Unavailable") +
                              "\r\nContent-Type: text/plain; charset=utf-8\r\n"
                              "X-Content-Type-Options: nosniff\r\nContent-Length: " +
                              std::to_string(text.size()) +
                              "\r\nConnection: close\r\nRetry-After: 1\r\n\r\n" + text;
    boost::system::error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(reply), ignored);
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    socket.close(ignored);
}

}  // namespace

ServerCore::ServerCore(const ServerOptions& options)
    : options_(options),
      log_(options.log),
      limiter_(options.rateLimit),
      fileBandwidth_(options.fileBytesPerSecond),
      groups_(options.groupPrefixV4, options.groupPrefixV6),
      counter_(ConnectionCounter::Limits{options.maxConnectionsPerAddress,
                                         options.maxConnectionsPerGroup, options.maxConnections,
                                         options.maxHandshakesPerGroup, options.maxHandshakes}),
      policy_{!options.webRoot.empty(), !options.allowedOrigins.empty()} {
    if (!options.webRoot.empty()) {
        files_.emplace(options.webRoot);
    }
}

ServerCore::~ServerCore() {
    stop();
}

namespace {

// The options as the server runs with them, or nothing and why: the addresses checked and put
// in one form, every number inside its range.
std::optional<ServerOptions> settledOptions(const ServerOptions& options, std::string& why) {
    const bool tls = !options.certFile.empty() || !options.keyFile.empty();
    if (!isNumericAddress(options.host)) {
        why = "the listen address must be a numeric IP address, not \"" + options.host + "\"";
        return std::nullopt;
    }
    if (tls && (options.certFile.empty() || options.keyFile.empty())) {
        why = "HTTPS needs both a certificate and a private key";
        return std::nullopt;
    }
    if (!tls && !isLoopbackAddress(options.host)) {
        why = "refusing plain HTTP on " + options.host +
              ": it is only allowed on a loopback address (127.0.0.0/8, ::1); give a "
              "certificate and key to serve HTTPS";
        return std::nullopt;
    }
    ServerOptions settled = options;
    if (!options.trustedProxy.empty()) {
        boost::system::error_code bad;
        const auto address = asio::ip::make_address(options.trustedProxy, bad);
        if (bad) {
            why = "the trusted proxy must be a numeric IP address, not \"" + options.trustedProxy +
                  "\"";
            return std::nullopt;
        }
        settled.trustedProxy = addressText(address);
    }
    if (!options.webRoot.empty() && !StaticFiles::isUsableRoot(options.webRoot)) {
        why = "the web root " + options.webRoot + " is not a folder";
        return std::nullopt;
    }
    settled.threads = options.threads > 0
                          ? options.threads
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    settled.keepAliveSeconds = std::max(1, options.keepAliveSeconds);
    settled.requestSeconds = std::max(1, options.requestSeconds);
    settled.storageThreads = std::max(1, options.storageThreads);
    settled.sendWindowSeconds = std::max(1, options.sendWindowSeconds);
    settled.storageSeconds = std::max(1, options.storageSeconds);
    settled.handshakeSeconds = std::max(1, options.handshakeSeconds);
    settled.headSeconds = std::clamp(options.headSeconds, 1, settled.requestSeconds);
    return settled;
}

}  // namespace

std::unique_ptr<ServerCore> ServerCore::open(const ServerOptions& options, std::string& why) {
    const std::optional<ServerOptions> settled = settledOptions(options, why);
    if (!settled) {
        return nullptr;
    }
    std::unique_ptr<ServerCore> core(new ServerCore(*settled));
    if (!core->openTls(why) || !core->openStorage(why) || !core->listen(why)) {
        return nullptr;
    }
    return core;
}

bool ServerCore::openTls(std::string& why) {
    if (options_.certFile.empty()) {
        return true;
    }
    tls_.emplace(asio::ssl::context::tls_server);
    return setUpTls(*tls_->native_handle(), options_, why);
}

bool ServerCore::openStorage(std::string& why) {
    const std::chrono::seconds deadline(options_.storageSeconds);
    try {
        names_ = std::make_unique<NameRules>();
        if (options_.redis) {
            RedisOptions redis = *options_.redis;
            redis.timeout = deadline;
            board_ = std::make_unique<RedisScoreBoard>(redis);
        } else {
            board_ = std::make_unique<SqliteScoreBoard>(options_.dbPath, deadline);
        }
        board_->keyOldRows([this](std::string_view name) { return names_->skeletonOf(name); });
    } catch (const std::exception& failure) {
        why = failure.what();
        return false;
    }
    leaderboard_ = std::make_unique<Leaderboard>(
        *board_, log_, *names_,
        LeaderboardLimits{options_.newNamesPerDay, options_.newNamesPerDayPerGroup,
                          options_.reclaimAfterSeconds, options_.acceptUnverified},
        options_.clock ? options_.clock : WallClock(systemSeconds));
    runs_ = RunService::forServer(options_, *board_, *names_, *leaderboard_, log_, why);
    if (!runs_) {
        return false;
    }
    storage_ =
        std::make_unique<asio::thread_pool>(static_cast<std::size_t>(options_.storageThreads));
    return true;
}

// Makes the I/O contexts and binds the listener to the first of them.
bool ServerCore::listen(std::string& why) {
    for (int i = 0; i < options_.threads; ++i) {
        contexts_.push_back(std::make_unique<asio::io_context>(1));
        waiting_.push_back(std::make_unique<WaitingConnections>());
    }
    acceptor_.emplace(*contexts_.front());
    acceptRetry_.emplace(*contexts_.front());
    tidyTimer_.emplace(*contexts_.front());
    const tcp::endpoint endpoint(asio::ip::make_address(options_.host),
                                 static_cast<unsigned short>(options_.port));
    boost::system::error_code error;
    acceptor_->open(endpoint.protocol(), error);
    if (!error) {
        // A quick restart may bind again at once. No SO_REUSEPORT: a second server on the same
        // port would take half of the requests to another table.
        acceptor_->set_option(tcp::acceptor::reuse_address(true), error);
    }
    if (!error) {
        acceptor_->bind(endpoint, error);
    }
    if (!error) {
        acceptor_->listen(asio::socket_base::max_listen_connections, error);
    }
    if (!error) {
        acceptor_->non_blocking(true, error);  // for the connections taken at once
    }
    if (error) {
        why = "cannot listen on " + Endpoint{options_.host, options_.port}.toString() + ": " +
              error.message();
        return false;
    }
    port_ = acceptor_->local_endpoint().port();
    return true;
}

void ServerCore::run() {
    accept();
    tidy();
    for (auto& context : contexts_) {
        threads_.emplace_back([io = context.get()] {
            // Waiting connections are all the work there may be for a while.
            const auto work = asio::make_work_guard(*io);
            io->run();
        });
    }
}

void ServerCore::stop() {
    if (contexts_.empty()) {
        return;
    }
    // Nothing the clients do can hold this up: the I/O threads leave after the handler they are
    // in, and the connections die with the context, unread and unanswered.
    for (auto& context : contexts_) {
        context->stop();
    }
    for (auto& thread : threads_) {
        thread.join();
    }
    threads_.clear();
    if (storage_) {
        storage_->stop();
        storage_->join();
        storage_.reset();
    }
    if (runs_) {
        runs_->stop();  // posts still waiting for a verdict are answered into the stopped contexts
    }
    acceptor_.reset();
    acceptRetry_.reset();
    tidyTimer_.reset();
    contexts_.clear();
    log_.flush();
}

// The I/O context of the next connection, in turn. With a few threads to spare the first one
// only accepts: a crowd's handshakes on it would keep a player's connection waiting in the
// listen queue behind them.
std::size_t ServerCore::nextConnectionContext() {
    const std::size_t first = contexts_.size() > 3 ? 1 : 0;
    return first + nextContext_++ % (contexts_.size() - first);
}

void ServerCore::accept() {
    const std::size_t index = nextConnectionContext();
    acceptor_->async_accept(*contexts_[index], [this, index](const boost::system::error_code& error,
                                                             tcp::socket socket) {
        onAccept(error, std::move(socket), index);
    });
}

void ServerCore::onAccept(const boost::system::error_code& error, tcp::socket socket,
                          std::size_t context) {
    if (error == asio::error::operation_aborted) {
        return;
    }
    if (error) {
        log_.failure("accept failures",
                     "score server: cannot accept a connection: " + error.message());
        acceptRetry_->expires_after(kAcceptRetry);
        acceptRetry_->async_wait([this](const boost::system::error_code& waited) {
            if (!waited) {
                accept();
            }
        });
        return;
    }
    serve(std::move(socket), context);
    // A crowd comes many connections at a time: those already waiting are taken at once, so that
    // a player's is not long behind them.
    for (int more = 0; more < kAcceptBatch; ++more) {
        const std::size_t next = nextConnectionContext();
        tcp::socket waiting(*contexts_[next]);
        boost::system::error_code none;
        acceptor_->accept(waiting, none);
        if (none) {
            break;
        }
        serve(std::move(waiting), next);
    }
    accept();
}

void ServerCore::serve(tcp::socket socket, std::size_t context) {
    boost::system::error_code unknown;
    const tcp::endpoint remote = socket.remote_endpoint(unknown);
    if (unknown) {
        return;  // gone already
    }
    socket.set_option(tcp::no_delay(true), unknown);  // head and body go out as one write each
    // The kernel keeps at most this much of a reply unsent for a connection: a reader that stops
    // costs the machine that, not the whole send buffer.
    socket.set_option(
        asio::detail::socket_option::integer<IPPROTO_TCP, TCP_NOTSENT_LOWAT>(kUnsentBytes),
        unknown);
    const std::string peer = addressText(remote.address());
    auto slot = admit(socket, peer);
    if (!slot) {
        return;
    }
    if (tls_) {
        std::make_shared<HttpConnection<TlsStream>>(
            TlsStream(std::move(socket), *tls_->native_handle()), *this, peer, std::move(slot),
            *waiting_[context])
            ->run();
    } else {
        std::make_shared<HttpConnection<tcp::socket>>(std::move(socket), *this, peer,
                                                      std::move(slot), *waiting_[context])
            ->run();
    }
}

// Counts a new connection, or turns it away (a plain connection with a reply saying why, a TLS
// one just closed). A crowded server first makes room: above three quarters of its connections
// it closes the connection that has waited longest for its client for each one it takes in,
// and at its limit it takes one in only for one it closed; likewise for the handshakes in
// progress.
std::unique_ptr<ConnectionSlot> ServerCore::admit(tcp::socket& socket, const std::string& peer) {
    const ClientKeys keys = groups_.keysOf(peer);
    const bool exempt = !options_.trustedProxy.empty() && peer == options_.trustedProxy;
    const bool tls = tls_.has_value();
    const auto admission = counter_.open(keys, exempt, tls);
    const auto refuse = [&](int status, std::string_view why) {
        if (!tls) {
            turnAway(socket, status, why);
        }
        return nullptr;
    };
    switch (admission.verdict) {
        case ConnectionCounter::Verdict::Open:
            break;
        case ConnectionCounter::Verdict::AddressFull:
            return refuse(429, "too many connections from your address");
        case ConnectionCounter::Verdict::GroupFull:
            return refuse(429, "too many connections from your network");
        case ConnectionCounter::Verdict::GroupHandshakesFull:
            return refuse(429, "too many handshakes from your network");
    }
    auto slot = std::make_unique<ConnectionSlot>(counter_, keys, exempt, tls);
    highWater_ = std::max(highWater_, admission.open);
    const auto& limits = counter_.limits();
    if (limits.total > 0 && admission.open > limits.total) {
        if (!evictOldest(
                {WaitingConnections::Kind::Handshake, WaitingConnections::Kind::Request})) {
            slot.reset();
            return refuse(503, "too many connections");
        }
    } else if (limits.total > 0 && admission.open > ConnectionCounter::crowdedAt(limits.total)) {
        evictOldest({WaitingConnections::Kind::Handshake, WaitingConnections::Kind::Request});
    }
    if (tls && limits.handshakes > 0 && admission.handshakes > limits.handshakes &&
        !evictOldest({WaitingConnections::Kind::Handshake})) {
        return nullptr;  // the slot goes with it
    }
    return slot;
}

bool ServerCore::evictOldest(std::initializer_list<WaitingConnections::Kind> kinds) {
    WaitingConnections* from = nullptr;
    WaitingConnections::Kind kind{};
    std::optional<WaitingConnections::Clock::time_point> oldest;
    for (const auto& waiting : waiting_) {
        for (const auto candidate : kinds) {
            const auto since = waiting->oldest(candidate);
            if (since && (!oldest || *since < *oldest)) {
                oldest = since;
                from = waiting.get();
                kind = candidate;
            }
        }
    }
    if (!from) {
        return false;
    }
    log_.failure("connections closed to make room",
                 "score server: crowded: closing the connections that have waited "
                 "longest for their clients to make room");
    if (const auto connection = from->evictOldest(kind).lock()) {
        connection->evict();
    }
    return true;
}

// Memory freed after a crowd (buffers, TLS objects) goes back to the system; the allocator
// keeps it otherwise, and the server would stay at the crowd's size.
void ServerCore::tidy() {
    tidyTimer_->expires_after(kTidyEvery);
    tidyTimer_->async_wait([this](const boost::system::error_code& error) {
        if (error) {
            return;
        }
        const int open = static_cast<int>(counter_.total());
        if (highWater_ - open >= kCrowdGone) {
            malloc_trim(0);
            highWater_ = open;
        }
        tidy();
    });
}

Route ServerCore::route(const Header& head, const std::string& client) {
    Route route = routeRequest(head, policy_);
    // The game's page is a handful of files fetched at once (page, script, module, fonts), so the
    // web root's files do not count against the leaderboard's rate: they cost a file read and no
    // storage call, and the connection caps and the request bounds still hold for them.
    if (route.kind == RouteKind::ServeFile) {
        return route;
    }
    if (!limiter_.allow(RateLimiter::clientKey(client), RateLimiter::Clock::now())) {
        return Route{RouteKind::Refuse, Refusal{429, "too many requests", {{"Retry-After", "1"}}},
                     0};
    }
    return route;
}

std::optional<LeaderboardReply> ServerCore::answerForm(const std::string& body,
                                                       const std::string& client,
                                                       std::function<void(LeaderboardReply)> done) {
    auto form = parseFormBody(body);
    if (auto ticket = runs_->desk()->answerAtOnce(form)) {
        return ticket;
    }
    if (auto copy = leaderboard_->answerFromCopy(form)) {
        return copy;
    }
    // A stalled storage must not gather an endless queue: past this many waiting calls the
    // client is told at once to come back.
    if (queued_.fetch_add(1) >= kMaxQueuedCalls) {
        --queued_;
        return LeaderboardReply{503, "the leaderboard is busy", 1};
    }
    const auto deadline = Clock::now() + std::chrono::seconds(options_.storageSeconds);
    asio::post(*storage_, [this, form = std::move(form), keys = groups_.keysOf(client), deadline,
                           done = std::move(done)] {
        --queued_;
        if (Clock::now() >= deadline) {
            return;  // the client has had its 503 already; the call is not made
        }
        if (RunDesk::postsRun(form)) {
            postRun(form, done);
            return;
        }
        LeaderboardReply answer;
        try {
            answer = leaderboard_->handle(form, keys);
        } catch (const std::exception& failure) {
            log_.failure("request failures",
                         std::string("score server: request failed: ") + failure.what());
            answer = {500, "internal error"};
        }
        done(std::move(answer));
    });
    return std::nullopt;
}

// A run's post: refused at once, or answered once its verifier is done.
void ServerCore::postRun(const Leaderboard::Form& form,
                         const std::function<void(LeaderboardReply)>& done) {
    std::optional<LeaderboardReply> now;
    try {
        now = runs_->desk()->postRun(form, done);
        log_.storageAnswered(StorageCall::Write);
    } catch (const StorageError& error) {
        log_.storageFailed(StorageCall::Write, error.what());
        now = LeaderboardReply{503, "leaderboard unavailable", 1};
    }
    if (now) {
        done(std::move(*now));
    }
}

std::chrono::seconds ServerCore::answerTime(std::string_view body) const {
    const bool run = body.starts_with(protocol::kRunBodyStart) &&
                     body.find(std::string("&") + std::string(protocol::kReplayField) + "=") !=
                         std::string_view::npos;
    return std::chrono::seconds(options_.storageSeconds + (run ? options_.verdictSeconds + 1 : 0));
}

void ServerCore::storageLate() {
    log_.failure("storage answers too late", "score server: the storage did not answer within " +
                                                 std::to_string(options_.storageSeconds) +
                                                 " s; the client was told 503");
}

std::optional<std::string> ServerCore::allowedOrigin(std::string_view origin) const {
    for (const std::string& allowed : options_.allowedOrigins) {
        if (allowed == "*") {
            return allowed;
        }
        if (!origin.empty() && allowed == origin) {
            return allowed;
        }
    }
    return std::nullopt;
}

}  // namespace ch::server
