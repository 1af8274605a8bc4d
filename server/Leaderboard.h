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
#include "server/AddressGroups.h"
#include "server/RateLimiter.h"
#include "server/ScoreBoard.h"

namespace ch::server {

/// A status and a short text for the reply.
struct LeaderboardReply {
    int status = 200;
    std::string text;
    /// Seconds for "Retry-After" (0 for none).
    int retryAfter = 0;
};

/// Where the server writes its diagnostics: one line per call, no secrets in it.
using LogSink = std::function<void(std::string_view line)>;

class NameRules;
class ServerLog;

/// The limits of the leaderboard's writes besides those of the storage.
struct LeaderboardLimits {
    /// New names one client address may claim a day (a day's worth at once); 0 leaves it open.
    int newNamesPerDay = 20;
    /// New names one group of addresses may claim a day; 0 leaves it open.
    int newNamesPerDayPerGroup = 200;
    /// A name whose best is 0 and that its holder has not posted for this long may be claimed
    /// by another install (seconds); 0 never.
    std::int64_t reclaimAfterSeconds = 30 * 24 * 3600;
};

/// The three actions of /LeaderBoard.php over a ScoreBoard, with the checks that keep one
/// player from posting or deleting under another's name and keep the table readable:
///   - "GetScores": the best ten as "name1,score1,name2,score2,..." (whole numbers).
///   - "AddScore": "username", "score" and "key"; claims a free name for the key's hash and keeps
///     the better score.
///   - "DeleteScore": "username" and "key"; frees the name.
/// A name passes NameRules before it is stored or compared; a refusal is a 4xx status with a
/// reason; a storage failure is 503 and is logged.
///
/// The best ten are kept in memory and answer "GetScores" without a storage call. Every write
/// that changes the table brings the best rows after it (one round trip, see ScoreBoard), and
/// the copy takes them when they are newer than what it holds; a refused write or one that
/// changes nothing leaves it as it is. A copy is read again from the storage once it is
/// kCopyLifetime old, which bounds how late a write through another server on the same storage
/// shows; while one request reads it, the others are answered from the copy a little longer.
class Leaderboard {
  public:
    using Form = std::multimap<std::string, std::string>;
    using Clock = std::chrono::steady_clock;

    /// How many rows "GetScores" gives.
    static constexpr int kRows = protocol::kTableRows;
    /// Longest a copy of the best ten is used without a read of the storage (milliseconds).
    static constexpr std::chrono::milliseconds kCopyLifetime{1000};
    /// How much longer a copy is used while one request reads it again (milliseconds).
    static constexpr std::chrono::milliseconds kCopyGrace{2000};

    Leaderboard(ScoreBoard& board, ServerLog& log, const NameRules& names,
                const LeaderboardLimits& limits);

    /// Answers one decoded form (field name to value; a field may come more than once) from
    /// `client`. May wait on the storage.
    LeaderboardReply handle(const Form& form, const ClientKeys& client);
    /// The answer when it needs no storage call (a "GetScores" while the copy will do).
    std::optional<LeaderboardReply> answerFromCopy(const Form& form);
    /// Whether a form's action writes (for the log's count of failed writes).
    static bool writes(const Form& form);

  private:
    LeaderboardReply getScores();
    LeaderboardReply addScore(const Form& form, const ClientKeys& client);
    LeaderboardReply deleteScore(const Form& form, const ClientKeys& client);
    /// Takes the best rows of a standing when they are newer than the copy's.
    void offer(const Standing& standing);
    /// Takes one of the client's new names of the day; false when they are spent.
    bool takeNewName(const ClientKeys& client);
    void giveBackNewName(const ClientKeys& client);

    ScoreBoard& board_;
    ServerLog& log_;
    const NameRules& names_;
    LeaderboardLimits limits_;
    RateLimiter namesByAddress_;
    RateLimiter namesByGroup_;

    std::mutex copyMutex_;
    std::shared_ptr<const std::string> copy_;
    std::uint64_t copyVersion_ = 0;
    Clock::time_point copyTakenAt_;
    bool refreshing_ = false;
};

}  // namespace ch::server
