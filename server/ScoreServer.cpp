#include "server/ScoreServer.h"

#include "server/ScoreRules.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "server/Endpoint.h"
#include "server/SqliteScoreBoard.h"

namespace ch::server {

namespace {

constexpr const char* kPath = "/LeaderBoard.php";
constexpr const char* kTextType = "text/plain; charset=utf-8";

void reply(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, kTextType);
}

// The reason OpenSSL gives for its last failure, e.g. ": key values mismatch".
std::string tlsReason() {
    const char* reason = ERR_reason_error_string(ERR_peek_last_error());
    ERR_clear_error();
    return reason ? std::string(": ") + reason : std::string();
}

// Sets up TLS 1.2 or later with the given certificate chain and key (OpenSSL checks that the
// key belongs to the certificate); says what failed.
bool setUpTls(SSL_CTX& context, const ServerOptions& options, std::string* error) {
    SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
    SSL_CTX_set_options(&context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_use_certificate_chain_file(&context, options.certFile.c_str()) != 1) {
        *error = "cannot load the certificate " + options.certFile + tlsReason();
        return false;
    }
    if (SSL_CTX_use_PrivateKey_file(&context, options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        *error = "cannot load the private key " + options.keyFile + tlsReason();
        return false;
    }
    return true;
}

const char* statusText(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "not found";
        case 411:
            return "a Content-Length is required";
        case 413:
            return "request body over 4096 bytes";
        case 414:
            return "request line too long";
        default:
            return "refused";
    }
}

}  // namespace

std::unique_ptr<ScoreServer> ScoreServer::start(const ServerOptions& options, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    const Endpoint where{options.host, options.port};
    const bool tls = !options.certFile.empty() || !options.keyFile.empty();
    if (!isNumericAddress(options.host)) {
        why = "the listen address must be a numeric IP address, not \"" + options.host + "\"";
        return nullptr;
    }
    if (tls && (options.certFile.empty() || options.keyFile.empty())) {
        why = "HTTPS needs both a certificate and a private key";
        return nullptr;
    }
    if (!tls && !isLoopbackAddress(options.host)) {
        why = "refusing plain HTTP on " + options.host +
              ": it is only allowed on a loopback address (127.0.0.0/8, ::1); give a "
              "certificate and key to serve HTTPS";
        return nullptr;
    }

    std::unique_ptr<ScoreServer> server(new ScoreServer());
    server->options_ = options;
    if (!server->options_.log) {
        server->options_.log = [](std::string_view) {};
    }
    if (tls) {
        std::string tlsError;
        auto https = std::make_unique<httplib::SSLServer>(
            [&](SSL_CTX& context) { return setUpTls(context, options, &tlsError); });
        if (!https->is_valid()) {
            why = tlsError.empty() ? "cannot set up TLS" : tlsError;
            return nullptr;
        }
        server->http_ = std::move(https);
    } else {
        server->http_ = std::make_unique<httplib::Server>();
    }
    try {
        if (options.redis) {
            server->board_ = std::make_unique<RedisScoreBoard>(*options.redis);
        } else {
            server->board_ = std::make_unique<SqliteScoreBoard>(options.dbPath);
        }
    } catch (const StorageError& failure) {
        why = failure.what();
        return nullptr;
    }
    server->leaderboard_ = std::make_unique<Leaderboard>(*server->board_, server->options_.log);
    server->limiter_ = std::make_unique<RateLimiter>(options.rateLimit);

    server->route();

    errno = 0;
    if (options.port == 0) {
        server->port_ = server->http_->bind_to_any_port(options.host);
    } else if (server->http_->bind_to_port(options.host, options.port)) {
        server->port_ = options.port;
    } else {
        server->port_ = -1;
    }
    if (server->port_ < 0) {
        why = "cannot listen on " + where.toString() +
              (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return nullptr;
    }

    auto ended = std::make_shared<std::atomic<bool>>(false);
    httplib::Server* http = server->http_.get();
    server->thread_ = std::thread([http, ended] {
        http->listen_after_bind();
        ended->store(true);
    });
    // stop() only reaches a server that has begun listening, so wait for that here.
    while (!http->is_running() && !ended->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!http->is_running()) {
        server->thread_.join();
        why = "cannot serve on " + where.toString();
        return nullptr;
    }
    server->options_.log("score server: serving " + server->url() + " from " +
                         server->board_->describe());
    return server;
}

ScoreServer::~ScoreServer() {
    stop();
}

std::string ScoreServer::url() const {
    const bool tls = !options_.certFile.empty();
    return std::string(tls ? "https://" : "http://") + Endpoint{options_.host, port_}.toString() +
           kPath;
}

void ScoreServer::stop() {
    if (thread_.joinable()) {
        http_->stop();
        thread_.join();
    }
}

void ScoreServer::route() {
    httplib::Server& http = *http_;
    const int threads = std::max(1, options_.threads);
    // httplib takes ownership of the queue it is handed.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(kMaxBodyBytes);
    // httplib's default sets SO_REUSEPORT, which lets a second server bind the same port and
    // take half of the requests to another table; only a quick restart is wanted.
    http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_tcp_nodelay(true);  // headers and body go out as separate writes
    http.set_keep_alive_max_count(1000);
    http.set_keep_alive_timeout(std::max(1, options_.keepAliveSeconds));
    http.set_read_timeout(5);
    http.set_write_timeout(5);

    // Runs before the body is read. Only POST is served, and httplib would read the body of any
    // other method whole before a handler could refuse it. A POST must say how long its body
    // is, so that the body cap holds before any of it is read (httplib caps each chunk of a
    // chunked body, not the whole).
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "POST") {
            if (req.path != kPath) {
                reply(res, 404, statusText(404));
            } else {
                res.set_header("Allow", "POST");
                reply(res, 405, "only POST is served here");
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) {
            reply(res, 411, statusText(411));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        const std::string client = RateLimiter::clientKey(req.remote_addr);
        if (!limiter_->allow(client, RateLimiter::Clock::now())) {
            res.set_header("Retry-After", "1");
            reply(res, 429, "too many requests");
            return;
        }
        if (req.path != kPath) {
            reply(res, 404, statusText(404));
            return;
        }
        if (!req.get_header_value("Content-Type")
                 .starts_with("application/x-www-form-urlencoded")) {
            reply(res, 415, "the body must be an application/x-www-form-urlencoded form");
            return;
        }
        // The form comes from the body only; a query string in the URL is ignored.
        const LeaderboardReply answer = leaderboard_->handle(parseFormBody(req.body));
        reply(res, answer.status, answer.text);
    };
    http.Post(".*", serve);

    // Refusals that httplib makes on its own (413, 400) get a short reason too.
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty()) {
                reply(res, res.status, statusText(res.status));
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            options_.log("score server: request failed: " + what);
            reply(res, 500, "internal error");
        });
}

}  // namespace ch::server
