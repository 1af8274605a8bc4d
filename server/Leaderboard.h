#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/protocol/LeaderboardProtocol.h"
#include "server/ScoreBoard.h"

namespace ch::server {

/// A status and a short text for the reply.
struct LeaderboardReply {
    int status = 200;
    std::string text;
};

/// Where the server writes its diagnostics: one line per call, no secrets in it.
using LogSink = std::function<void(std::string_view line)>;

class ServerLog;

/// The three actions of /LeaderBoard.php over a ScoreBoard, with the checks that keep one
/// player from posting or deleting under another's name and keep the table readable:
///   - "GetScores": the best ten as "name1,score1,name2,score2,..." (whole numbers).
///   - "AddScore": "username", "score" and "key"; claims a free name for the key's hash and keeps
///     the better score.
///   - "DeleteScore": "username" and "key"; frees the name.
/// A refusal is a 4xx status with a reason; a storage failure is 503 and is logged.
///
/// The best ten are kept in memory: every write through this leaderboard drops the copy, and a
/// copy is never older than kCopyLifetime, which bounds how late a write through another server
/// on the same storage shows.
class Leaderboard {
  public:
    using Form = std::multimap<std::string, std::string>;
    using Clock = std::chrono::steady_clock;

    /// How many rows "GetScores" gives.
    static constexpr int kRows = protocol::kTableRows;
    /// Longest a copy of the best ten is used (milliseconds).
    static constexpr std::chrono::milliseconds kCopyLifetime{1000};

    Leaderboard(ScoreBoard& board, ServerLog& log);

    /// Answers one decoded form (field name to value; a field may come more than once). May
    /// wait on the storage.
    LeaderboardReply handle(const Form& form);
    /// The answer when it needs no storage call (a "GetScores" while the copy is fresh).
    std::optional<LeaderboardReply> answerFromCopy(const Form& form);

  private:
    LeaderboardReply getScores();
    LeaderboardReply addScore(const std::string& name, const std::string& score,
                              const std::string& key);
    LeaderboardReply deleteScore(const std::string& name, const std::string& key);

    ScoreBoard& board_;
    ServerLog& log_;

    std::mutex copyMutex_;
    /// Counts writes; a copy read before the latest write began is not kept.
    std::uint64_t writes_ = 0;
    std::shared_ptr<const std::string> copy_;
    std::uint64_t copyWrites_ = 0;
    Clock::time_point copyTakenAt_;
};

}  // namespace ch::server
