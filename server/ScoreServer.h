#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/protocol/LeaderboardProtocol.h"
#include "server/Leaderboard.h"
#include "server/RedisPool.h"
#include "server/VerifyJob.h"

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
    /// I/O threads serving every connection; 0 takes one per core of the machine.
    int threads = 0;
    /// Threads that make the storage calls, so that a slow query never holds an I/O thread.
    int storageThreads = 8;
    /// From the first byte of a request to the end of its body (seconds), however slowly the
    /// bytes come; also the limit of writing one reply.
    int requestSeconds = 10;
    /// From the first byte of a request to the end of its head (seconds); at most
    /// requestSeconds.
    int headSeconds = 3;
    /// From a TLS connection's start to the end of its handshake (seconds).
    int handshakeSeconds = 3;
    /// How long a connection may wait idle for its next request (seconds).
    int keepAliveSeconds = 5;
    /// Open connections from one client address (an IPv6 client: from one /64); the trusted
    /// proxy is exempt, since it carries many clients.
    int maxConnectionsPerAddress = 32;
    /// Open connections in all. Above three quarters of them the server closes the connection
    /// that has waited longest for its client for each new one; at the limit it turns a new one
    /// away only when none waits.
    int maxConnections = 4096;
    /// Open connections from one group of addresses (see the prefixes below); the trusted proxy
    /// is exempt.
    int maxConnectionsPerGroup = 256;
    /// TLS handshakes in progress in all (the oldest is closed for a new one beyond it) and
    /// from one group of addresses (a new one beyond it is closed).
    int maxHandshakes = 1024;
    int maxHandshakesPerGroup = 64;
    /// The numeric address of a load balancer in front of the server: only a request from it
    /// has its client taken from the last entry of "X-Forwarded-For". Empty trusts no one.
    std::string trustedProxy;
    /// Origins whose pages may read the leaderboard's replies ("*" for any); empty sends no
    /// Access-Control-Allow-Origin.
    std::vector<std::string> allowedOrigins;
    /// A folder whose files are served to GET and HEAD (the browser build of the game); empty
    /// serves only the leaderboard.
    std::string webRoot;
    /// Bytes a second of file replies that one client address may take (a burst of one
    /// second's worth), so that one client cannot take the whole upload; 0 turns it off.
    double fileBytesPerSecond = 32.0 * 1024 * 1024;
    /// A client taking a file reply must take at least 1 KiB a second of it, judged over spans of
    /// this many seconds; a slower one is cut off.
    int sendWindowSeconds = 10;
    /// Longest wait for the storage's answer (seconds): then the client gets 503 with
    /// Retry-After, and a write may still be stored (a retry doubles nothing).
    int storageSeconds = 2;
    /// New names one client address may claim a day; 0 leaves it open.
    int newNamesPerDay = 20;
    /// New names one group of addresses (see the prefixes below) may claim a day; 0 leaves it
    /// open.
    int newNamesPerDayPerGroup = 200;
    /// A name whose best score is 0 and that its holder has not posted for this long may be
    /// claimed by another install (seconds); 0 never.
    std::int64_t reclaimAfterSeconds = 30 * 24 * 3600;
    /// The bits of an address that make its group: IPv4 /24 and IPv6 /48 by default.
    int groupPrefixV4 = 24;
    int groupPrefixV6 = 48;
    /// Start-up and failure lines; nothing is logged when empty. Called with whole lines, one
    /// call at a time.
    LogSink log;

    // Runs the server plays again (docs/REPLAY.md).
    /// The file of the key that signs run tickets and picks each day's course: made with 32
    /// random bytes at the first start, readable by the owner alone. Servers on one Redis share
    /// one. Empty: beside the SQLite file ("scores.db.ticket-key"; with Redis too, so give
    /// the servers of one Redis the same file).
    std::string ticketKeyPath;
    /// Take plain scores above 0 as posted (clients from before replays); else only a run whose
    /// replay the server played again to its score is listed.
    bool acceptUnverified = false;
    /// Verifier processes this server runs, each playing one replay at a time. With Redis, 0
    /// leaves the submissions to verifier processes elsewhere (columnhop-scores --verifier).
    int verifiers = 2;
    /// The program and arguments of a verifier process (the server's own executable and
    /// "--verifier-child"). Empty plays replays in this process instead, one at a time, with no
    /// process of their own: for the server the game runs, which hears only that game.
    std::vector<std::string> verifierCommand;
    /// What one verification may spend.
    VerifyLimits verifyLimits;
    /// A run's play must fit the wall time between its ticket and its post. The server the game
    /// runs for itself leaves it out: it hears only that game, whose sessions may run their
    /// frames faster than real time (--fixed-step).
    bool checkPlayedTime = true;
    /// Longest a post waits for its run's verdict before it is told that the run is being
    /// verified (seconds); the same post again later answers the verdict.
    int verdictSeconds = 8;
    /// Submissions queued or being verified at most; a post past them is told to come back.
    int queueCapacity = 256;
    /// With Redis: how long a verifier may go silent before its submission goes to another.
    std::chrono::milliseconds claimAfter{10000};
    /// The time of day (seconds since 1970, UTC) for tickets, the day's board and the names'
    /// ages; empty takes the system's clock.
    WallClock clock;
};

class ServerCore;

/// The score server: POST /LeaderBoard.php with a form body over HTTP or HTTPS, answered by a
/// Leaderboard on SQLite or Redis. A few I/O threads serve every connection from start() until
/// stop(); every request is bounded in size and time before any of its body is read.
class ScoreServer {
  public:
    /// Largest request body taken, in bytes; larger ones get 413.
    static constexpr std::size_t kMaxBodyBytes = protocol::kMaxBodyBytes;
    /// Largest request line plus header fields, in bytes; more get 431.
    static constexpr std::size_t kMaxHeadBytes = protocol::kMaxHeadBytes;
    /// Most header fields in one request; more get 431.
    static constexpr std::size_t kMaxHeaderFields = protocol::kMaxHeaderFields;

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
    /// Closes the listener and every connection, whatever the clients are doing, and joins the
    /// threads; takes no longer than the storage call in progress. Safe to call twice.
    void stop();

  private:
    ScoreServer() = default;

    std::unique_ptr<ServerCore> core_;
    std::string url_;
    int port_ = 0;
};

}  // namespace ch::server
