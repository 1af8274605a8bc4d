#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "server/ScoreBoard.h"

namespace ch::server {

/// A status and a short text for the reply.
struct LeaderboardReply {
    int status = 200;
    std::string text;
};

/// Where the server writes its diagnostics: one line per call, no secrets in it.
using LogSink = std::function<void(std::string_view line)>;

/// The three actions of /LeaderBoard.php over a ScoreBoard, with the checks that keep one
/// player from posting or deleting under another's name and keep the table readable:
///   - "GetScores": the best ten as "name1,score1,name2,score2,..." (whole numbers).
///   - "AddScore": "username", "score" and "key"; claims a free name for the key's hash and keeps
///     the better score.
///   - "DeleteScore": "username" and "key"; frees the name.
/// A refusal is a 4xx status with a reason; a storage failure is 503 and one log line.
class Leaderboard {
  public:
    /// How many rows "GetScores" gives.
    static constexpr int kRows = 10;

    Leaderboard(ScoreBoard& board, LogSink log);

    /// Answers one decoded form (field name to value; a field may come more than once).
    LeaderboardReply handle(const std::multimap<std::string, std::string>& form);

  private:
    LeaderboardReply getScores();
    LeaderboardReply addScore(const std::string& name, const std::string& score,
                              const std::string& key);
    LeaderboardReply deleteScore(const std::string& name, const std::string& key);

    ScoreBoard& board_;
    LogSink log_;
};

}  // namespace ch::server
