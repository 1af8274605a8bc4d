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
/// The time of day as the server takes it: seconds since 1970 (UTC). Tests set their own.
using WallClock = std::function<std::int64_t()>;
/// The system's clock.
std::int64_t systemSeconds();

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
    /// Scores above 0 are stored as posted, without a replay (for clients from before replays);
    /// else a plain post of a score above 0 is refused and a score comes only from a run the
    /// server played again.
    bool acceptUnverified = false;
};

/// The actions of /LeaderBoard.php over a ScoreBoard but those of runs (RunDesk), with the checks
/// that keep one player from posting or deleting under another's name and keep the table
/// readable:
///   - "GetScores": the best ten of a board ("board": "all", the default, or "daily") as
///     "name1,score1,name2,score2,..." (whole numbers).
///   - "AddScore" without a replay: "username", "score" and "key"; claims a free name for the
///     key's hash with 0 (a score above 0 is refused unless unverified scores are accepted) and
///     keeps the better score.
///   - "DeleteScore": "username" and "key"; frees the name.
///   - "GetRank": "username", "board"; the name's place and the board's size as "PLACE,SIZE".
///   - "GetReplay": "username", "board"; the replay kept with the name's row, in base64url.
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
                const LeaderboardLimits& limits, WallClock clock = systemSeconds);

    /// Answers one decoded form (field name to value; a field may come more than once) from
    /// `client`. May wait on the storage.
    LeaderboardReply handle(const Form& form, const ClientKeys& client);
    /// The answer when it needs no storage call (a "GetScores" while the copy will do).
    std::optional<LeaderboardReply> answerFromCopy(const Form& form);
    /// Whether a form's action writes (for the log's count of failed writes).
    static bool writes(const Form& form);
    /// Takes the best rows of a board when they are newer than its copy's.
    void offer(BoardId board, const Standing& standing);
    /// The reply to a post that did `outcome`.
    static LeaderboardReply addReply(AddOutcome outcome, const LeaderboardLimits& limits);
    /// The board a form names ("board": "all", the default, or "daily": today's, UTC, at `now`);
    /// nothing when it names another.
    static std::optional<BoardId> boardOf(const Form& form, std::int64_t now);

  private:
    /// A board's best rows as last read, and whether a request is reading them again.
    struct Copy {
        std::int64_t day = BoardId::kAllTime;
        std::shared_ptr<const std::string> text;
        std::uint64_t version = 0;
        Clock::time_point takenAt;
        bool refreshing = false;
    };
    /// The copy of a board (today's starts afresh each day); nothing for another day's.
    Copy* copyOf(BoardId board);
    LeaderboardReply getScores(BoardId board);
    LeaderboardReply addScore(const Form& form, const ClientKeys& client);
    LeaderboardReply deleteScore(const Form& form, const ClientKeys& client);
    LeaderboardReply getRank(const Form& form, BoardId board);
    LeaderboardReply getReplay(const Form& form, BoardId board);
    /// Takes one of the client's new names of the day; false when they are spent.
    bool takeNewName(const ClientKeys& client);
    void giveBackNewName(const ClientKeys& client);

    ScoreBoard& board_;
    ServerLog& log_;
    const NameRules& names_;
    LeaderboardLimits limits_;
    WallClock clock_;
    RateLimiter namesByAddress_;
    RateLimiter namesByGroup_;

    std::mutex copyMutex_;
    Copy allTime_;
    Copy today_;
};

}  // namespace ch::server
