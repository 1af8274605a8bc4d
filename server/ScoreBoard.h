#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ch::server {

/// A board: the all-time one, or one day's (UTC), by its number of days since 1970-01-01.
struct BoardId {
    static constexpr std::int64_t kAllTime = -1;
    std::int64_t day = kAllTime;

    bool daily() const { return day != kAllTime; }
    bool operator==(const BoardId&) const = default;
};

/// A name's place on a board: 1 for the best, 0 when it has no row there; and the board's rows.
struct Rank {
    std::int64_t place = 0;
    std::int64_t size = 0;

    bool operator==(const Rank&) const = default;
};

/// A post of a run ticket: the ticket's nonce (hex), when the ticket expires and when it is posted
/// (seconds since 1970), the poster (the hash of its key), a hash of the whole post (poster,
/// name, score, replay) and the replay posted.
struct RunClaim {
    std::string nonce;
    std::int64_t expires = 0;
    std::int64_t now = 0;
    std::string poster;
    std::string postHash;
    std::string_view replay;
};

/// What the storage knew of a ticket when a post of it came.
struct RunRecord {
    enum class Kind {
        First,    ///< its first post: the ticket is this poster's now
        Same,     ///< the same post again (a retry): `verdict` once it has one
        Next,     ///< another post of the poster: `earlier` is the replay posted before, which
                  ///< this one must continue
        Foreign,  ///< another poster's ticket: refused, and the record stays as it was
    };
    Kind kind = Kind::First;
    std::string earlier;
    std::string verdict;
};

/// One row of the leaderboard.
struct ScoreRow {
    std::string name;
    std::int64_t score = 0;

    bool operator==(const ScoreRow&) const = default;
};

/// The best rows at one moment, and that moment's place in the storage's order of changes:
/// every change raises the version, so of two standings the one with the higher version is the
/// newer, whichever server read it.
struct Standing {
    std::vector<ScoreRow> rows;
    std::uint64_t version = 0;
};

/// A post under a name: the name as kept and shown, its skeleton (see NameRules; "" matches the
/// name alone, for a row kept before skeletons were), and the hash of the poster's key.
struct NameClaim {
    std::string name;
    std::string skeleton;
    std::string keyHash;
};

/// What a write may do besides raising a score.
struct ClaimRules {
    /// A name may be claimed (the poster's new names of the day are not spent).
    bool mayClaim = true;
    /// Seconds since 1970 (UTC).
    std::int64_t now = 0;
    /// A name whose best is 0 and that was last posted this many seconds ago or more may be
    /// claimed by another key; 0 never.
    std::int64_t reclaimAfter = 0;
};

enum class AddOutcome {
    Added,      ///< the name was free (or reclaimed) and is now held by the poster's key
    Raised,     ///< the posted score beat the stored one
    Kept,       ///< the stored score is as good or better; nothing changed
    Refused,    ///< another key holds the name
    Lookalike,  ///< another key holds a name of the same skeleton
    OverQuota,  ///< the name is free, but the poster may claim no new one now
};

enum class DeleteOutcome {
    Deleted,  ///< the row is gone and the name is free again
    Missing,  ///< no row of the poster under that name or its skeleton
    Refused,  ///< another key holds the name
};

/// What a write did, and the best rows right after it when it changed them.
template <class Outcome>
struct WriteResult {
    Outcome outcome;
    std::optional<Standing> standing;
};

/// The storage could not answer (database error, lost connection). Carries no secrets.
class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Where the leaderboard lives. One row per name, holding the best score posted for it, the hash
/// of the key that claimed the name, its skeleton, when it was last posted and when the score
/// was reached: equal scores rank in the order they were reached. A post or a delete under a
/// name finds the poster's row by the name, else by its skeleton. Every call is atomic, is one
/// round trip to the storage and may come from any thread; failures throw StorageError.
///
/// Beside the all-time board each day has a board of its own (the day's course), whose rows are
/// names held on the all-time one; a day's board is kept 30 days. A row of 0 only holds its name
/// and is not listed: not in the best rows, not counted in a board's size. A verified run's
/// replay is kept beside its row: every name's best on the all-time board, the best hundred of
/// each day's.
///
/// A write is idempotent: posting the same (key, name, score) again changes nothing, so a retry
/// after a reply that never came never doubles anything.
class ScoreBoard {
  public:
    virtual ~ScoreBoard() = default;

    /// Claims the name for the key when it is free and keeps the better of the stored and the
    /// posted score; a raised score counts as reached now. Gives the best `rows` after a change.
    virtual WriteResult<AddOutcome> addScore(const NameClaim& claim, std::int64_t score,
                                             const ClaimRules& rules, int rows) = 0;
    /// A verified run's score on its board, with its replay: on the all-time board as
    /// addScore(); on a day's board the name is claimed on the all-time one as addScore() with 0
    /// would (or found held there), and the day's row keeps the better score. Gives the best
    /// `rows` of the run's board after a change.
    virtual WriteResult<AddOutcome> addRun(const NameClaim& claim, BoardId board,
                                           std::int64_t score, std::string_view replay,
                                           const ClaimRules& rules, int rows) = 0;
    /// Removes the poster's row under the name (or its skeleton), its rows on the days' boards
    /// and its replays. Gives the best `rows` of the all-time board after it.
    virtual WriteResult<DeleteOutcome> deleteScore(const NameClaim& claim, int rows) = 0;
    /// The best `count` rows of a board, best first, equal scores in the order they were reached.
    virtual Standing top(int count, BoardId board = {}) = 0;
    /// The place of the row kept under `name` (as kept: NFKC) on a board, and the board's size.
    virtual Rank rank(const std::string& name, BoardId board) = 0;
    /// The replay kept with the row of `name` on a board.
    virtual std::optional<std::string> replay(const std::string& name, BoardId board) = 0;
    /// Notes a post of a run ticket, atomically across every server on the storage: the record
    /// lives until the ticket expires.
    virtual RunRecord claimRun(const RunClaim& claim) = 0;
    /// Keeps the verdict of a ticket's post, for a retry of the same post; nothing when the
    /// ticket has gone on to another replay since.
    virtual void recordVerdict(const std::string& nonce, const std::string& postHash,
                               const std::string& verdict) = 0;
    /// Gives the rows kept before skeletons were their skeletons (once; later calls find none).
    virtual void keyOldRows(const std::function<std::string(std::string_view)>& skeletonOf) = 0;
    /// For the start-up line, e.g. "SQLite scores.db".
    virtual std::string describe() const = 0;
};

}  // namespace ch::server
