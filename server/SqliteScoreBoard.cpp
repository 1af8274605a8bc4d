/*
 * Keeps one score per name in a SQLite file. Changes go through a single writer connection under
 * writerMutex_, each in its own transaction, while top() borrows a reader connection from a pool
 * and so does not wait for that mutex. Each connection prepares its statements once, and a Use
 * wraps every run of one so that it is reset afterwards. SQLite errors the code detects leave as
 * StorageError, and a transaction not committed by then is rolled back.
 */
#include "server/SqliteScoreBoard.h"

#include <sqlite3.h>

namespace ch::server {

namespace {

// Runs at each start, so every statement must leave existing data alone. The arrivals table is
// held to a single row by its CHECK; its counter numbers the accepted scores, and the lower number
// ranks first among equal scores.
constexpr const char* kSchema = R"sql(
BEGIN;
CREATE TABLE IF NOT EXISTS scores (
    name TEXT PRIMARY KEY,
    key_hash TEXT NOT NULL,
    score INTEGER NOT NULL,
    arrival INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, arrival ASC);
CREATE TABLE IF NOT EXISTS arrivals (id INTEGER PRIMARY KEY CHECK (id = 1), next INTEGER NOT NULL);
INSERT OR IGNORE INTO arrivals (id, next) VALUES (1, 0);
COMMIT;
)sql";

// One use of a prepared statement: binds, steps, and leaves it reset for the next use.
class Use {
  public:
    explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Use() {
        // The result is ignored because a reset only repeats the error that the last step already
        // returned. A SELECT left without a reset would keep its read transaction open.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` need not outlive the call.
    // Parameters count from 1, result columns from 0.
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
    // The view points into SQLite's memory and ends with the next step or reset, so a caller that
    // keeps the text must copy it.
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
    // The statements start as null so that close() can run after a prepare that failed halfway;
    // finalizing null does nothing.
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* raise = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* top = nullptr;
    sqlite3_stmt* nextArrival = nullptr;

    Connection(const std::string& path, bool createSchema) : path_(path) {
        // NOMUTEX leaves the connection without a lock of its own, so only one thread may use it
        // at a time: the writer is guarded by writerMutex_, a reader by being out of the pool
        // while in use.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. The message belongs to
            // that handle, so it is copied before the close.
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open SQLite database " + path + ": " + reason);
        }
        try {
            // Another process may hold the write lock for a moment.
            sqlite3_busy_timeout(db_, 2000);
            // In WAL mode a commit needs no sync of its own; a crash can lose the last few
            // scores but never corrupts the file.
            exec("PRAGMA synchronous = NORMAL");
            // The journal mode is stored in the file, so setting it once through the writer is
            // enough; `synchronous` belongs to the connection and is set on each.
            if (createSchema) {
                exec("PRAGMA journal_mode = WAL");
                exec(kSchema);
            }
            find = prepare("SELECT key_hash, score FROM scores WHERE name = ?1");
            insert = prepare(
                "INSERT INTO scores (name, key_hash, score, arrival) VALUES (?1, ?2, ?3, ?4)");
            raise = prepare("UPDATE scores SET score = ?2, arrival = ?3 WHERE name = ?1");
            remove = prepare("DELETE FROM scores WHERE name = ?1");
            top =
                prepare("SELECT name, score FROM scores ORDER BY score DESC, arrival ASC LIMIT ?1");
            // RETURNING gives the value after the increment: with the counter at 0, the first
            // score gets arrival 1.
            nextArrival =
                prepare("UPDATE arrivals SET next = next + 1 WHERE id = 1 RETURNING next");
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the handle
            // must be closed here.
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
    // Call this right after the failing call, since sqlite3_errmsg tells of the latest one on the
    // connection.
    [[noreturn]] void fail(const char* what) const {
        throw StorageError("SQLite " + path_ + ": " + what + " failed: " + sqlite3_errmsg(db_));
    }

  private:
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            fail("prepare");
        }
        return stmt;
    }
    void close() {
        // The statements go first: sqlite3_close refuses to close a connection that still has any.
        for (sqlite3_stmt* stmt : {find, insert, raise, remove, top, nextArrival}) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db_);
    }

    std::string path_;
    sqlite3* db_ = nullptr;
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
        // Early returns and exceptions both end up here, so a caller needs no clean-up of its own.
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
        // Set only after COMMIT has worked, so a failed one is still rolled back.
        committed_ = true;
    }

  private:
    Connection& connection_;
    bool committed_ = false;
};

}  // namespace

// The writer creates the tables before top() can open a reader, whose prepared statements need
// them to exist.
SqliteScoreBoard::SqliteScoreBoard(const std::string& path)
    : path_(path), writer_(std::make_unique<Connection>(path, true)) {}

// Defined here because the unique_ptr members need the complete Connection type to destroy it.
SqliteScoreBoard::~SqliteScoreBoard() = default;

AddOutcome SqliteScoreBoard::addScore(std::string_view name, std::string_view keyHash,
                                      std::int64_t score) {
    // Locked before the transaction starts, so that on the way out the transaction ends before the
    // lock is released.
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    Transaction transaction(db);
    bool exists = false;
    {
        Use find(db.find);
        const int rc = find.text(1, name).step();
        if (rc == SQLITE_ROW) {
            // The first key to store a name owns it; another key changes nothing.
            if (find.columnText(0) != keyHash) {
                return AddOutcome::Refused;
            }
            // An equal score is kept too, with its older arrival: with 500 stored, 500 gives Kept
            // and 501 gives Raised.
            if (find.columnInt(1) >= score) {
                return AddOutcome::Kept;
            }
            exists = true;
        } else if (rc != SQLITE_DONE) {
            db.fail("read");
        }
    }
    std::int64_t arrival = 0;
    {
        Use next(db.nextArrival);
        if (next.step() != SQLITE_ROW) {
            db.fail("count");
        }
        arrival = next.columnInt(0);
        // The first step only handed out the row; this one runs the statement to its end before
        // the commit.
        if (next.step() != SQLITE_DONE) {
            db.fail("count");
        }
    }
    if (exists) {
        Use raise(db.raise);
        // A raised score takes a new arrival, so it ranks behind those who reached the same score
        // earlier.
        if (raise.text(1, name).integer(2, score).integer(3, arrival).step() != SQLITE_DONE) {
            db.fail("update");
        }
    } else {
        Use insert(db.insert);
        insert.text(1, name).text(2, keyHash).integer(3, score).integer(4, arrival);
        if (insert.step() != SQLITE_DONE) {
            db.fail("insert");
        }
    }
    transaction.commit();
    return exists ? AddOutcome::Raised : AddOutcome::Added;
}

// Once the row is gone the name is free again, for any key.
DeleteOutcome SqliteScoreBoard::deleteScore(std::string_view name, std::string_view keyHash) {
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    Transaction transaction(db);
    {
        Use find(db.find);
        const int rc = find.text(1, name).step();
        if (rc == SQLITE_DONE) {
            return DeleteOutcome::Missing;
        }
        if (rc != SQLITE_ROW) {
            db.fail("read");
        }
        if (find.columnText(0) != keyHash) {
            return DeleteOutcome::Refused;
        }
    }
    {
        Use remove(db.remove);
        if (remove.text(1, name).step() != SQLITE_DONE) {
            db.fail("delete");
        }
    }
    transaction.commit();
    return DeleteOutcome::Deleted;
}

std::vector<ScoreRow> SqliteScoreBoard::top(int count) {
    std::unique_ptr<Connection> db;
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            db = std::move(readers_.back());
            readers_.pop_back();
        }
    }
    if (!db) {
        // Opened outside the lock, so other readers are not held up. The pool grows to as many
        // connections as were in use at once.
        db = std::make_unique<Connection>(path_, false);
    }
    std::vector<ScoreRow> rows;
    {
        // The block ends the Use before the connection goes back to the pool, where another thread
        // may take it at once.
        Use top(db->top);
        top.integer(1, count);
        int rc = SQLITE_ROW;
        while ((rc = top.step()) == SQLITE_ROW) {
            rows.push_back({std::string(top.columnText(0)), top.columnInt(1)});
        }
        if (rc != SQLITE_DONE) {
            db->fail("read");  // the connection goes with the failure
        }
    }
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(db));
    return rows;
}

std::string SqliteScoreBoard::describe() const {
    return "SQLite " + path_;
}

}  // namespace ch::server
