#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/RedisPool.h"
#include "server/ScoreBoard.h"

namespace ch::server {

/// The leaderboard in Redis, so that several server processes share one table. A sorted set
/// ranks the rows; each member is a fixed-width arrival tag followed by the name, and the tag
/// falls as arrivals rise, so that among equal scores the earlier row sorts first in a reverse
/// range. A hash maps each name to its tag and key hash, one each skeleton to its name and one
/// each name to when it was last posted; the arrival counter is the version. Each day's board is
/// a sorted set of its own with a hash of its tags and one of its replays, all three expiring
/// 30 days after the day; the all-time board's replays are a hash, and each run ticket posted is
/// a hash that expires with the ticket. Every call is one script run by its hash (EVALSHA), so
/// one round trip, atomic across processes; a write's answer brings the best rows after it.
class RedisScoreBoard final : public ScoreBoard {
  public:
    /// Connects and loads the scripts; throws StorageError when Redis cannot be reached.
    explicit RedisScoreBoard(RedisOptions options);
    ~RedisScoreBoard() override;

    WriteResult<AddOutcome> addScore(const NameClaim& claim, std::int64_t score,
                                     const ClaimRules& rules, int rows) override;
    WriteResult<AddOutcome> addRun(const NameClaim& claim, BoardId board, std::int64_t score,
                                   std::string_view replay, const ClaimRules& rules,
                                   int rows) override;
    WriteResult<DeleteOutcome> deleteScore(const NameClaim& claim, int rows) override;
    Standing top(int count, BoardId board = {}) override;
    Rank rank(const std::string& name, BoardId board) override;
    std::optional<std::string> replay(const std::string& name, BoardId board) override;
    RunRecord claimRun(const RunClaim& claim) override;
    void recordVerdict(const std::string& nonce, const std::string& postHash,
                       const std::string& verdict) override;
    void keyOldRows(const std::function<std::string(std::string_view)>& skeletonOf) override;
    std::string describe() const override;

  private:
    /// Runs a script with the leaderboard's keys; gives its array answer.
    RedisReply runScript(const std::string& sha, const char* script,
                         const std::vector<std::string_view>& args);
    /// The outcome and, after a change, the version and rows of a script's answer.
    std::pair<std::string, std::optional<Standing>> readAnswer(const RedisReply& reply) const;
    WriteResult<AddOutcome> add(const NameClaim& claim, BoardId board, std::int64_t score,
                                std::string_view replay, const ClaimRules& rules, int rows);
    std::string runKey(const std::string& nonce) const;
    std::string dayKey(std::int64_t day, std::string_view what) const;

    RedisPool pool_;
    std::string prefix_;
    std::string ranking_, holders_, arrivals_, skeletons_, posted_, layout_, replays_, days_;
    std::string addSha_, deleteSha_, topSha_, rankSha_, claimSha_, verdictSha_;
};

}  // namespace ch::server
