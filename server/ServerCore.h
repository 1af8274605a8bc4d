#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/http/message.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/AddressGroups.h"
#include "server/ConnectionCounter.h"
#include "server/ConnectionSlot.h"
#include "server/Leaderboard.h"
#include "server/RateLimiter.h"
#include "server/RequestRules.h"
#include "server/ScoreServer.h"
#include "server/ServerLog.h"
#include "server/StaticFiles.h"
#include "server/WaitingConnections.h"

namespace ch::server {

class NameRules;
class RunService;

/// What the score server's connections share: the listener and its I/O threads, the storage
/// and the threads that call it, the rate limit, the connection counts and the log. Owned by a
/// ScoreServer; the connections (HttpConnection) call back into it.
class ServerCore {
  public:
    using Header = boost::beast::http::request_header<>;
    using Clock = std::chrono::steady_clock;

    /// Opens the storage and binds the address; serving starts with run().
    static std::unique_ptr<ServerCore> open(const ServerOptions& options, std::string& why);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    /// Starts the I/O threads.
    void run();
    /// Closes the listener and every connection and joins every thread.
    void stop();

    int port() const { return port_; }
    bool tls() const { return tls_.has_value(); }
    std::string describeStorage() const { return board_->describe(); }

    // For the connections.
    const ServerOptions& options() const { return options_; }
    ServerLog& log() { return log_; }
    ConnectionCounter& counter() { return counter_; }
    /// Where a request goes, the rate limit of its client included.
    Route route(const Header& head, const std::string& client);
    /// Answers a form body from `client` (its address): at once when the copy of the best ten
    /// will do or the storage has too many calls waiting (then `done` is not called), else later
    /// from a storage thread, which hands the answer to `done`. A call still waiting for a
    /// storage thread when the storage's time is up is not made, and `done` is not called.
    std::optional<LeaderboardReply> answerForm(const std::string& body, const std::string& client,
                                               std::function<void(LeaderboardReply)> done);
    /// How long a connection waits for the answer to a form body: the storage's time, and a
    /// posted run's verdict's besides.
    std::chrono::seconds answerTime(std::string_view body) const;
    /// A connection gave up waiting for the storage (logged, counted when it repeats).
    void storageLate();
    const StaticFiles* files() const { return files_ ? &*files_ : nullptr; }
    /// Each client's share of the upload of file replies, in bytes.
    RateLimiter& fileBandwidth() { return fileBandwidth_; }
    /// The Access-Control-Allow-Origin value for a request from `origin`, if it is allowed.
    std::optional<std::string> allowedOrigin(std::string_view origin) const;

  private:
    ServerCore(const ServerOptions& options);
    // The steps of open(), in order; each says why it failed.
    bool openTls(std::string& why);
    bool openStorage(std::string& why);
    bool listen(std::string& why);
    std::size_t nextConnectionContext();
    void accept();
    void postRun(const Leaderboard::Form& form, const std::function<void(LeaderboardReply)>& done);
    void onAccept(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket,
                  std::size_t context);
    void serve(boost::asio::ip::tcp::socket socket, std::size_t context);
    std::unique_ptr<ConnectionSlot> admit(boost::asio::ip::tcp::socket& socket,
                                          const std::string& peer);
    /// Closes the connection that has waited longest for its client among `kinds`; false when
    /// none waits.
    bool evictOldest(std::initializer_list<WaitingConnections::Kind> kinds);
    void tidy();

    ServerOptions options_;
    ServerLog log_;
    std::unique_ptr<NameRules> names_;
    std::unique_ptr<ScoreBoard> board_;
    std::unique_ptr<Leaderboard> leaderboard_;
    std::unique_ptr<RunService> runs_;
    std::atomic<int> queued_{0};
    RateLimiter limiter_;
    RateLimiter fileBandwidth_;
    AddressGroups groups_;
    ConnectionCounter counter_;
    std::optional<StaticFiles> files_;
    RoutePolicy policy_{};
    int port_ = 0;

    // Destroyed in stop(), in this order: the storage threads, the listener, then the I/O
    // contexts with every connection still waiting in them. Each I/O thread runs a context of
    // its own and the connections are dealt out in turn: one context shared by all threads
    // makes every event of every connection go through one lock, and the threads queue on it.
    std::unique_ptr<boost::asio::thread_pool> storage_;
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
    std::size_t nextContext_ = 0;
    std::optional<boost::asio::ssl::context> tls_;
    std::optional<boost::asio::ip::tcp::acceptor> acceptor_;
    std::optional<boost::asio::steady_timer> acceptRetry_;
    std::optional<boost::asio::steady_timer> tidyTimer_;
    /// The most connections open since memory was last handed back (the accepting thread's).
    int highWater_ = 0;
    /// The connections waiting for their clients, one list for each I/O context.
    std::vector<std::unique_ptr<WaitingConnections>> waiting_;
    std::vector<std::thread> threads_;
};

}  // namespace ch::server
