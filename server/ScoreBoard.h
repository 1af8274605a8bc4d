#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ch::server {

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
/// A write is idempotent: posting the same (key, name, score) again changes nothing, so a retry
/// after a reply that never came never doubles anything.
class ScoreBoard {
  public:
    virtual ~ScoreBoard() = default;

    /// Claims the name for the key when it is free and keeps the better of the stored and the
    /// posted score; a raised score counts as reached now. Gives the best `rows` after a change.
    virtual WriteResult<AddOutcome> addScore(const NameClaim& claim, std::int64_t score,
                                             const ClaimRules& rules, int rows) = 0;
    /// Removes the poster's row under the name (or its skeleton). Gives the best `rows` after it.
    virtual WriteResult<DeleteOutcome> deleteScore(const NameClaim& claim, int rows) = 0;
    /// The best `count` rows, best first, equal scores in the order they were reached.
    virtual Standing top(int count) = 0;
    /// Gives the rows kept before skeletons were their skeletons (once; later calls find none).
    virtual void keyOldRows(const std::function<std::string(std::string_view)>& skeletonOf) = 0;
    /// For the start-up line, e.g. "SQLite scores.db".
    virtual std::string describe() const = 0;
};

}  // namespace ch::server
