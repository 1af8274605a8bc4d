#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/ScoreBoard.h"

namespace ch::server {

/// The leaderboard in one SQLite file (write-ahead log, every value a bound parameter). Writes
/// go through one connection in turn; reads take a connection of their own from a pool, so that
/// many "GetScores" run side by side. Several processes may share the file.
class SqliteScoreBoard final : public ScoreBoard {
  public:
    /// Opens or creates the file, bringing a file of an earlier layout up to date; throws
    /// StorageError naming the file when it cannot. A call waits at most `busyTimeout` for
    /// another process's write lock.
    explicit SqliteScoreBoard(const std::string& path,
                              std::chrono::milliseconds busyTimeout = std::chrono::seconds(2));
    ~SqliteScoreBoard() override;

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
    class Connection;

    struct Row;
    struct Claimed;
    std::optional<Row> findRow(Connection& db, const NameClaim& claim);
    /// The all-time part of a post, inside the caller's transaction (committed by the caller
    /// when it wrote or touched anything).
    Claimed addOnAllTime(Connection& db, const NameClaim& claim, std::int64_t score,
                         const ClaimRules& rules, int rows);
    std::vector<ScoreRow> readTop(Connection& db, int count, BoardId board);
    std::uint64_t nextArrival(Connection& db);
    /// Lets the days' boards older than the 30 kept go.
    void forgetOldDays(Connection& db, std::int64_t today);
    /// Runs `read` on a reader connection inside one snapshot of the file.
    template <class Read>
    auto withReader(Read read);

    std::string path_;
    std::chrono::milliseconds busyTimeout_;
    std::mutex writerMutex_;
    std::unique_ptr<Connection> writer_;
    std::int64_t daysKeptFrom_ = 0;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> readers_;
};

}  // namespace ch::server
