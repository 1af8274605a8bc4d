#pragma once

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
    /// Opens or creates the file; throws StorageError naming the file when it cannot.
    explicit SqliteScoreBoard(const std::string& path);
    ~SqliteScoreBoard() override;

    AddOutcome addScore(std::string_view name, std::string_view keyHash,
                        std::int64_t score) override;
    DeleteOutcome deleteScore(std::string_view name, std::string_view keyHash) override;
    std::vector<ScoreRow> top(int count) override;
    std::string describe() const override;

  private:
    class Connection;

    std::string path_;
    std::mutex writerMutex_;
    std::unique_ptr<Connection> writer_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> readers_;
};

}  // namespace ch::server
