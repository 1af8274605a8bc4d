#pragma once

#include <cstdint>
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

enum class AddOutcome {
    Added,    ///< the name was free and is now held by the poster's key
    Raised,   ///< the posted score beat the stored one
    Kept,     ///< the stored score is as good or better; nothing changed
    Refused,  ///< another key holds the name
};

enum class DeleteOutcome {
    Deleted,  ///< the row is gone and the name is free again
    Missing,  ///< no row under that name
    Refused,  ///< another key holds the name
};

/// The storage could not answer (database error, lost connection). Carries no secrets.
class StorageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Where the leaderboard lives. One row per name, holding the best score posted for it, the hash
/// of the key that claimed the name, and when the score was reached: equal scores rank in the
/// order they were reached. Every call is atomic and may come from any thread; failures throw
/// StorageError.
class ScoreBoard {
  public:
    virtual ~ScoreBoard() = default;

    /// Claims `name` for `keyHash` when it is free and keeps the better of the stored and the
    /// posted score. A raised score counts as reached now.
    virtual AddOutcome addScore(std::string_view name, std::string_view keyHash,
                                std::int64_t score) = 0;
    /// Removes the row of `name` when `keyHash` holds it.
    virtual DeleteOutcome deleteScore(std::string_view name, std::string_view keyHash) = 0;
    /// The best `count` rows, best first, equal scores in the order they were reached.
    virtual std::vector<ScoreRow> top(int count) = 0;
    /// For the start-up line, e.g. "SQLite scores.db".
    virtual std::string describe() const = 0;
};

}  // namespace ch::server
