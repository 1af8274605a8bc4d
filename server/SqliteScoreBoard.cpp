#include "server/SqliteScoreBoard.h"

#include <sqlite3.h>

namespace ch::server {

namespace {

// The table as this version keeps it; a file of an earlier layout gains the columns it lacks
// (see Connection::bringUpToDate).
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scores (
    name TEXT PRIMARY KEY,
    key_hash TEXT NOT NULL,
    score INTEGER NOT NULL,
    arrival INTEGER NOT NULL,
    skeleton TEXT,
    posted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, arrival ASC);
CREATE TABLE IF NOT EXISTS arrivals (id INTEGER PRIMARY KEY CHECK (id = 1), next INTEGER NOT NULL);
INSERT OR IGNORE INTO arrivals (id, next) VALUES (1, 0);
)sql";

// One use of a prepared statement: binds, steps, and leaves it reset for the next use.
class Use {
  public:
    explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Use() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& text(int index, std::string_view value) {
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Use& integer(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    int step() { return sqlite3_step(stmt_); }
    std::string_view columnText(int index) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return {data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
    }
    std::int64_t columnInt(int index) const { return sqlite3_column_int64(stmt_, index); }

  private:
    sqlite3_stmt* stmt_;
};

}  // namespace

// An open database with its statements prepared once.
class SqliteScoreBoard::Connection {
  public:
    sqlite3_stmt* byName = nullptr;
    sqlite3_stmt* bySkeleton = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* raise = nullptr;
    sqlite3_stmt* touch = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* top = nullptr;
    sqlite3_stmt* nextArrival = nullptr;
    sqlite3_stmt* version = nullptr;
    sqlite3_stmt* unkeyed = nullptr;
    sqlite3_stmt* setSkeleton = nullptr;

    Connection(const std::string& path, std::chrono::milliseconds busyTimeout, bool createSchema)
        : path_(path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open SQLite database " + path + ": " + reason);
        }
        try {
            // Another process may hold the write lock for a moment.
            sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
            // In WAL mode a commit needs no sync of its own; a crash can lose the last few
            // scores but never corrupts the file.
            exec("PRAGMA synchronous = NORMAL");
            if (createSchema) {
                exec("PRAGMA journal_mode = WAL");
                bringUpToDate();
            }
            prepareAll();
        } catch (...) {
            close();
            throw;
        }
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail(sql);
        }
    }
    [[noreturn]] void fail(const char* what) const {
        throw StorageError("SQLite " + path_ + ": " + what + " failed: " + sqlite3_errmsg(db_));
    }

  private:
    // The table as this version keeps it, from a file of any earlier layout: the skeleton (filled
    // in later by keyOldRows) and when each row was last posted (for rows from before, the time
    // they are brought up to date, so that none is taken from its holder at once).
    void bringUpToDate() {
        exec("BEGIN IMMEDIATE");
        try {
            exec(kSchema);
            bool hasSkeleton = false;
            bool hasPosted = false;
            sqlite3_stmt* columns = prepare("PRAGMA table_info(scores)");
            while (sqlite3_step(columns) == SQLITE_ROW) {
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns, 1));
                const std::string_view column = name ? name : "";
                hasSkeleton = hasSkeleton || column == "skeleton";
                hasPosted = hasPosted || column == "posted";
            }
            sqlite3_finalize(columns);
            if (!hasSkeleton) {
                exec("ALTER TABLE scores ADD COLUMN skeleton TEXT");
            }
            if (!hasPosted) {
                exec("ALTER TABLE scores ADD COLUMN posted INTEGER NOT NULL DEFAULT 0");
                exec("UPDATE scores SET posted = CAST(strftime('%s', 'now') AS INTEGER)");
            }
            exec("CREATE INDEX IF NOT EXISTS scores_by_skeleton ON scores (skeleton)");
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void prepareAll() {
        byName = prepare("SELECT name, key_hash, score, posted FROM scores WHERE name = ?1");
        bySkeleton = prepare(
            "SELECT name, key_hash, score, posted FROM scores WHERE skeleton = ?1 "
            "ORDER BY key_hash = ?2 DESC, arrival ASC LIMIT 1");
        insert = prepare(
            "INSERT INTO scores (name, key_hash, score, arrival, skeleton, posted) "
            "VALUES (?1, ?2, ?3, ?4, NULLIF(?5, ''), ?6)");
        raise = prepare("UPDATE scores SET score = ?2, arrival = ?3, posted = ?4 WHERE name = ?1");
        touch = prepare(
            "UPDATE scores SET posted = ?2, skeleton = COALESCE(skeleton, NULLIF(?3, '')) "
            "WHERE name = ?1");
        remove = prepare("DELETE FROM scores WHERE name = ?1");
        top = prepare("SELECT name, score FROM scores ORDER BY score DESC, arrival ASC LIMIT ?1");
        nextArrival = prepare("UPDATE arrivals SET next = next + 1 WHERE id = 1 RETURNING next");
        version = prepare("SELECT next FROM arrivals WHERE id = 1");
        unkeyed = prepare("SELECT name FROM scores WHERE skeleton IS NULL LIMIT 512");
        setSkeleton = prepare("UPDATE scores SET skeleton = ?2 WHERE name = ?1");
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            fail("prepare");
        }
        return stmt;
    }
    void close() {
        for (sqlite3_stmt* stmt : {byName, bySkeleton, insert, raise, touch, remove, top,
                                   nextArrival, version, unkeyed, setSkeleton}) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db_);
    }

    std::string path_;
    sqlite3* db_ = nullptr;
};

// The row a post or a delete is about.
struct SqliteScoreBoard::Row {
    std::string name;
    bool sameKey = false;
    std::int64_t score = 0;
    std::int64_t posted = 0;
};

namespace {

// BEGIN IMMEDIATE takes the write lock up front, so that two processes cannot both read a free
// name and then both claim it.
template <class Connection>
class Transaction {
  public:
    explicit Transaction(Connection& connection) : connection_(connection) {
        connection_.exec("BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (!committed_) {
            try {
                connection_.exec("ROLLBACK");
            } catch (const StorageError&) {
                // Nothing was written that could be lost; the next BEGIN says if it is stuck.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        connection_.exec("COMMIT");
        committed_ = true;
    }

  private:
    Connection& connection_;
    bool committed_ = false;
};

}  // namespace

SqliteScoreBoard::SqliteScoreBoard(const std::string& path, std::chrono::milliseconds busyTimeout)
    : path_(path),
      busyTimeout_(busyTimeout),
      writer_(std::make_unique<Connection>(path, busyTimeout, true)) {}

SqliteScoreBoard::~SqliteScoreBoard() = default;

// The row under the name, else one under its skeleton, the poster's own first.
std::optional<SqliteScoreBoard::Row> SqliteScoreBoard::findRow(Connection& db,
                                                               const NameClaim& claim) {
    const auto read = [&](Use& use) -> std::optional<Row> {
        const int rc = use.step();
        if (rc == SQLITE_DONE) {
            return std::nullopt;
        }
        if (rc != SQLITE_ROW) {
            db.fail("read");
        }
        return Row{std::string(use.columnText(0)), use.columnText(1) == claim.keyHash,
                   use.columnInt(2), use.columnInt(3)};
    };
    {
        Use byName(db.byName);
        if (auto row = read(byName.text(1, claim.name))) {
            return row;
        }
    }
    if (claim.skeleton.empty()) {
        return std::nullopt;
    }
    Use bySkeleton(db.bySkeleton);
    return read(bySkeleton.text(1, claim.skeleton).text(2, claim.keyHash));
}

std::uint64_t SqliteScoreBoard::nextArrival(Connection& db) {
    Use next(db.nextArrival);
    if (next.step() != SQLITE_ROW) {
        db.fail("count");
    }
    const auto arrival = static_cast<std::uint64_t>(next.columnInt(0));
    if (next.step() != SQLITE_DONE) {
        db.fail("count");
    }
    return arrival;
}

std::vector<ScoreRow> SqliteScoreBoard::readTop(Connection& db, int count) {
    std::vector<ScoreRow> rows;
    Use top(db.top);
    top.integer(1, count);
    int rc = SQLITE_ROW;
    while ((rc = top.step()) == SQLITE_ROW) {
        rows.push_back({std::string(top.columnText(0)), top.columnInt(1)});
    }
    if (rc != SQLITE_DONE) {
        db.fail("read");
    }
    return rows;
}

WriteResult<AddOutcome> SqliteScoreBoard::addScore(const NameClaim& claim, std::int64_t score,
                                                   const ClaimRules& rules, int rows) {
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    Transaction transaction(db);
    const std::optional<Row> row = findRow(db, claim);
    const bool reclaimable = row && !row->sameKey && rules.reclaimAfter > 0 && row->score == 0 &&
                             rules.now - row->posted >= rules.reclaimAfter;
    if (row && !row->sameKey && !reclaimable) {
        return {row->name == claim.name ? AddOutcome::Refused : AddOutcome::Lookalike, {}};
    }
    if (row && row->sameKey && row->score >= score) {
        Use touch(db.touch);
        if (touch.text(1, row->name).integer(2, rules.now).text(3, claim.skeleton).step() !=
            SQLITE_DONE) {
            db.fail("update");
        }
        transaction.commit();
        return {AddOutcome::Kept, {}};
    }
    if ((!row || reclaimable) && !rules.mayClaim) {
        return {AddOutcome::OverQuota, {}};
    }
    if (reclaimable) {
        Use remove(db.remove);
        if (remove.text(1, row->name).step() != SQLITE_DONE) {
            db.fail("delete");
        }
    }
    const std::uint64_t arrival = nextArrival(db);
    if (row && row->sameKey) {
        Use raise(db.raise);
        raise.text(1, row->name).integer(2, score).integer(3, static_cast<std::int64_t>(arrival));
        if (raise.integer(4, rules.now).step() != SQLITE_DONE) {
            db.fail("update");
        }
    } else {
        Use insert(db.insert);
        insert.text(1, claim.name).text(2, claim.keyHash).integer(3, score);
        insert.integer(4, static_cast<std::int64_t>(arrival)).text(5, claim.skeleton);
        if (insert.integer(6, rules.now).step() != SQLITE_DONE) {
            db.fail("insert");
        }
    }
    Standing standing{readTop(db, rows), arrival};
    transaction.commit();
    return {row && row->sameKey ? AddOutcome::Raised : AddOutcome::Added, std::move(standing)};
}

WriteResult<DeleteOutcome> SqliteScoreBoard::deleteScore(const NameClaim& claim, int rows) {
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    Transaction transaction(db);
    const std::optional<Row> row = findRow(db, claim);
    if (!row || (!row->sameKey && row->name != claim.name)) {
        return {DeleteOutcome::Missing, {}};  // another's lookalike is not the poster's to free
    }
    if (!row->sameKey) {
        return {DeleteOutcome::Refused, {}};
    }
    {
        Use remove(db.remove);
        if (remove.text(1, row->name).step() != SQLITE_DONE) {
            db.fail("delete");
        }
    }
    Standing standing{{}, nextArrival(db)};
    standing.rows = readTop(db, rows);
    transaction.commit();
    return {DeleteOutcome::Deleted, std::move(standing)};
}

Standing SqliteScoreBoard::top(int count) {
    std::unique_ptr<Connection> db;
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            db = std::move(readers_.back());
            readers_.pop_back();
        }
    }
    if (!db) {
        db = std::make_unique<Connection>(path_, busyTimeout_, false);
    }
    // The version and the rows from one snapshot of the file; a failure takes the connection
    // with it.
    db->exec("BEGIN");
    Standing standing;
    {
        Use version(db->version);
        if (version.step() != SQLITE_ROW) {
            db->fail("read");
        }
        standing.version = static_cast<std::uint64_t>(version.columnInt(0));
    }
    standing.rows = readTop(*db, count);
    db->exec("COMMIT");

    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(db));
    return standing;
}

void SqliteScoreBoard::keyOldRows(const std::function<std::string(std::string_view)>& skeletonOf) {
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    for (;;) {
        std::vector<std::string> names;
        {
            Use unkeyed(db.unkeyed);
            int rc = SQLITE_ROW;
            while ((rc = unkeyed.step()) == SQLITE_ROW) {
                names.emplace_back(unkeyed.columnText(0));
            }
            if (rc != SQLITE_DONE) {
                db.fail("read");
            }
        }
        if (names.empty()) {
            return;
        }
        Transaction transaction(db);
        for (const std::string& name : names) {
            // A name no skeleton can be made of keeps one of its own, and is found by name.
            std::string skeleton = skeletonOf(name);
            Use set(db.setSkeleton);
            if (set.text(1, name).text(2, skeleton.empty() ? "\x01" + name : skeleton).step() !=
                SQLITE_DONE) {
                db.fail("update");
            }
        }
        transaction.commit();
    }
}

std::string SqliteScoreBoard::describe() const {
    return "SQLite " + path_;
}

}  // namespace ch::server
