#pragma once

#include <chrono>
#include <functional>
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
    /// Prefix of the keys the leaderboard uses, so that several leaderboards can share one
    /// Redis. The keys carry it as a hash tag ("{columnhop}:ranking") to stay in one cluster slot.
    std::string keyPrefix = "columnhop";
    /// Longest wait for a connection or an answer (milliseconds).
    std::chrono::milliseconds timeout{2000};
};

/// The leaderboard in Redis, so that several server processes share one table. A sorted set
/// ranks the rows; each member is a fixed-width arrival tag followed by the name, and the tag
/// falls as arrivals rise, so that among equal scores the earlier row sorts first in a reverse
/// range. A hash maps each name to its tag and key hash, one each skeleton to its name and one
/// each name to when it was last posted; the arrival counter is the version. Every call is one
/// script run by its hash (EVALSHA), so one round trip, atomic across processes; a write's
/// answer brings the best rows after it. Connections are pooled, one per concurrent caller.
class RedisScoreBoard final : public ScoreBoard {
  public:
    /// Connects and loads the scripts; throws StorageError when Redis cannot be reached.
    explicit RedisScoreBoard(RedisOptions options);
    ~RedisScoreBoard() override;

    WriteResult<AddOutcome> addScore(const NameClaim& claim, std::int64_t score,
                                     const ClaimRules& rules, int rows) override;
    WriteResult<DeleteOutcome> deleteScore(const NameClaim& claim, int rows) override;
    Standing top(int count) override;
    void keyOldRows(const std::function<std::string(std::string_view)>& skeletonOf) override;
    std::string describe() const override;

  private:
    struct ContextDeleter {
        void operator()(redisContext* context) const;
    };
    using Context = std::unique_ptr<redisContext, ContextDeleter>;
    struct Reply;

    Context connect() const;
    Reply command(const std::vector<std::string_view>& args);
    /// Runs a script by its hash with the leaderboard's keys; gives its array answer.
    Reply runScript(const std::string& sha, const char* script,
                    const std::vector<std::string_view>& args);
    /// The outcome and, after a change, the version and rows of a script's answer.
    std::pair<std::string, std::optional<Standing>> readAnswer(const Reply& reply) const;

    RedisOptions options_;
    std::string ranking_, holders_, arrivals_, skeletons_, posted_, layout_;
    std::string addSha_, deleteSha_, topSha_;
    std::mutex mutex_;
    std::vector<Context> idle_;
};

}  // namespace ch::server
