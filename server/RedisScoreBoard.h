#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Endpoint.h"
#include "server/ScoreBoard.h"

struct redisContext;

namespace ch::server {

struct RedisOptions {
    Endpoint endpoint{"127.0.0.1", 6379};
    /// Prefix of the three keys the leaderboard uses, so that several leaderboards can share one
    /// Redis. The keys carry it as a hash tag ("{columnhop}:ranking") to stay in one cluster slot.
    std::string keyPrefix = "columnhop";
};

/// The leaderboard in Redis, so that several server processes share one table. A sorted set
/// ranks the rows; each member is a fixed-width arrival tag followed by the name, and the tag
/// falls as arrivals rise, so that among equal scores the earlier row sorts first in a reverse
/// range. A hash maps each name to its tag and key hash. Writes run as Lua scripts and are
/// atomic across processes. Connections are pooled, one per concurrent caller.
class RedisScoreBoard final : public ScoreBoard {
  public:
    /// Connects and loads the scripts; throws StorageError when Redis cannot be reached.
    explicit RedisScoreBoard(RedisOptions options);
    ~RedisScoreBoard() override;

    AddOutcome addScore(std::string_view name, std::string_view keyHash,
                        std::int64_t score) override;
    DeleteOutcome deleteScore(std::string_view name, std::string_view keyHash) override;
    std::vector<ScoreRow> top(int count) override;
    std::string describe() const override;

  private:
    struct ContextDeleter {
        void operator()(redisContext* context) const;
    };
    using Context = std::unique_ptr<redisContext, ContextDeleter>;
    struct Reply;

    Context connect() const;
    Reply command(const std::vector<std::string_view>& args);
    std::string runScript(const std::string& sha, const char* script,
                          std::vector<std::string_view> args);

    RedisOptions options_;
    std::string ranking_, holders_, arrivals_;
    std::string addSha_, deleteSha_;
    std::mutex mutex_;
    std::vector<Context> idle_;
};

}  // namespace ch::server
