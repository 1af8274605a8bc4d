#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/Endpoint.h"

struct redisContext;
struct redisReply;

namespace ch::server {

struct RedisOptions {
    Endpoint endpoint{"127.0.0.1", 6379};
    /// Prefix of the keys the leaderboard uses, so that several leaderboards can share one
    /// Redis. The keys carry it as a hash tag ("{columnhop}:ranking") to stay in one cluster slot.
    std::string keyPrefix = "columnhop";
    /// Longest wait for a connection or an answer (milliseconds).
    std::chrono::milliseconds timeout{2000};
};

/// One answer of Redis, freed with it.
class RedisReply {
  public:
    RedisReply() = default;
    explicit RedisReply(redisReply* reply) : reply_(reply) {}

    explicit operator bool() const { return reply_ != nullptr; }
    const redisReply* operator->() const { return reply_.get(); }
    const redisReply* get() const { return reply_.get(); }
    /// The text of a string, status or error answer.
    std::string_view text() const;
    /// Whether it is an error answer.
    bool error() const;

  private:
    struct Free {
        void operator()(redisReply* reply) const;
    };
    std::unique_ptr<redisReply, Free> reply_;
};

/// The text of an element of an array answer ("" for nil or a number).
std::string_view replyText(const redisReply* item);

/// Connections to one Redis, one per caller at a time: a call takes an idle connection (or
/// opens one), sends one command and gives the connection back. A connection that died since
/// its last use (Redis restarted, idle timeout) gets one fresh connection as a second try; after
/// a restart every pooled one is dead, so they all go. Failures throw StorageError.
class RedisPool {
  public:
    /// Connects once, so that an unreachable Redis is told at start (throws StorageError).
    explicit RedisPool(RedisOptions options);
    ~RedisPool();
    RedisPool(const RedisPool&) = delete;
    RedisPool& operator=(const RedisPool&) = delete;

    /// One command and its answer (an error answer is an answer, not a failure).
    RedisReply command(const std::vector<std::string_view>& args);
    /// The same with a longer wait for the answer than the pool's timeout (a blocking read):
    /// `wait` plus the timeout.
    RedisReply blockingCommand(const std::vector<std::string_view>& args,
                               std::chrono::milliseconds wait);
    /// Loads a script and gives its hash (throws StorageError when Redis refuses it).
    std::string load(const char* script);
    /// Runs a loaded script by its hash with `keys` and `args`, loading it again when Redis lost
    /// its script cache (a restart, SCRIPT FLUSH).
    RedisReply runScript(const std::string& sha, const char* script,
                         const std::vector<std::string_view>& keys,
                         const std::vector<std::string_view>& args);

    const RedisOptions& options() const { return options_; }
    /// "Redis HOST:PORT", for messages.
    std::string where() const;

  private:
    struct ContextDeleter {
        void operator()(redisContext* context) const;
    };
    using Context = std::unique_ptr<redisContext, ContextDeleter>;

    Context connect() const;
    RedisReply send(const std::vector<std::string_view>& args, std::chrono::milliseconds wait);

    RedisOptions options_;
    std::mutex mutex_;
    std::vector<Context> idle_;
};

}  // namespace ch::server
