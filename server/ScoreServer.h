#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "server/Leaderboard.h"
#include "server/RateLimiter.h"
#include "server/RedisScoreBoard.h"

namespace httplib {
class Server;
}

namespace ch::server {

struct ServerOptions {
    /// Numeric address to listen on. Plain HTTP only on a loopback address.
    std::string host = "127.0.0.1";
    /// TCP port; 0 picks a free one (read it back with port()).
    int port = 0;
    /// The SQLite file of the leaderboard, unless `redis` is set.
    std::string dbPath = "scores.db";
    /// Keep the leaderboard in Redis instead, shared by every server that points there.
    std::optional<RedisOptions> redis;
    /// PEM certificate chain and private key; both set serves HTTPS.
    std::string certFile;
    std::string keyFile;
    /// Requests a second per client address (a burst of one second's worth); 0 turns it off.
    double rateLimit = 10.0;
    /// Threads serving connections; each open connection holds one while it lasts.
    int threads = 16;
    /// How long an idle kept-alive connection stays open (seconds); stop() may wait this long.
    int keepAliveSeconds = 5;
    /// Start-up and failure lines; nothing is logged when empty.
    LogSink log;
};

/// The score server: POST /LeaderBoard.php with a form body over HTTP or HTTPS, answered by a
/// Leaderboard on SQLite or Redis. Runs on its own threads from start() until stop().
class ScoreServer {
  public:
    /// Largest request body taken, in bytes; larger ones get 413.
    static constexpr std::size_t kMaxBodyBytes = 4096;

    /// Opens the storage, binds the address and starts serving. On failure gives nothing and
    /// puts one line saying why into `error`.
    static std::unique_ptr<ScoreServer> start(const ServerOptions& options, std::string* error);

    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    /// The port it listens on.
    int port() const { return port_; }
    /// The endpoint for clients, e.g. "http://127.0.0.1:40123/LeaderBoard.php".
    std::string url() const;
    /// Stops serving and joins the threads. A client connection kept alive and idle holds its
    /// thread until the client closes it or keepAliveSeconds pass, so close in-process clients
    /// (destroy the CurlHttpClient) first for a prompt stop. Safe to call twice.
    void stop();

  private:
    ScoreServer() = default;
    void route();

    ServerOptions options_;
    std::unique_ptr<ScoreBoard> board_;
    std::unique_ptr<Leaderboard> leaderboard_;
    std::unique_ptr<RateLimiter> limiter_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace ch::server
