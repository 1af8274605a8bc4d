/*
 * Keeps the all-time board, the days' boards, their replays and the posted runs in one SQLite
 * file. Writes go through a single connection under writerMutex_, while reads borrow connections
 * from a pool and see one snapshot each. A post first settles who holds the name on the all-time
 * board, then touches the day's row and replay, all in one transaction that is rolled back unless
 * it is committed. A single arrival counter orders equal scores and is also the version given with
 * a standing. Triggers keep the counts per score that rank adds up.
 */
#include "server/SqliteScoreBoard.h"

#include <sqlite3.h>

namespace ch::server {

namespace {

// The tables as this version keeps them; a file of an earlier layout gains the columns it lacks
// (see Connection::bringUpToDate). `daily` holds the days' boards, `replays` the runs kept
// beside rows (day -1: the all-time board), `score_counts` how many listed rows each score has
// on each board (kept by the triggers, so that a place is a sum over scores, not a count over
// rows), and `runs` the tickets posted until they expire.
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
CREATE TABLE IF NOT EXISTS daily (
    day INTEGER NOT NULL,
    name TEXT NOT NULL,
    score INTEGER NOT NULL,
    arrival INTEGER NOT NULL,
    PRIMARY KEY (day, name)
);
CREATE INDEX IF NOT EXISTS daily_by_rank ON daily (day, score DESC, arrival ASC);
CREATE INDEX IF NOT EXISTS daily_by_name ON daily (name);
CREATE TABLE IF NOT EXISTS replays (
    name TEXT NOT NULL,
    day INTEGER NOT NULL,
    replay BLOB NOT NULL,
    PRIMARY KEY (name, day)
);
CREATE INDEX IF NOT EXISTS replays_by_day ON replays (day);
CREATE TABLE IF NOT EXISTS runs (
    nonce TEXT PRIMARY KEY,
    expires INTEGER NOT NULL,
    poster TEXT NOT NULL,
    post_hash TEXT NOT NULL,
    replay BLOB NOT NULL,
    verdict TEXT
);
CREATE INDEX IF NOT EXISTS runs_by_expiry ON runs (expires);
CREATE TRIGGER IF NOT EXISTS scores_counted_in AFTER INSERT ON scores WHEN NEW.score > 0 BEGIN
    INSERT INTO score_counts (day, score, n) VALUES (-1, NEW.score, 1)
        ON CONFLICT (day, score) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER IF NOT EXISTS scores_counted_out AFTER DELETE ON scores WHEN OLD.score > 0 BEGIN
    UPDATE score_counts SET n = n - 1 WHERE day = -1 AND score = OLD.score;
END;
CREATE TRIGGER IF NOT EXISTS scores_counted_again AFTER UPDATE OF score ON scores BEGIN
    UPDATE score_counts SET n = n - 1 WHERE day = -1 AND score = OLD.score AND OLD.score > 0;
    INSERT INTO score_counts (day, score, n) SELECT -1, NEW.score, 1 WHERE NEW.score > 0
        ON CONFLICT (day, score) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER IF NOT EXISTS daily_counted_in AFTER INSERT ON daily WHEN NEW.score > 0 BEGIN
    INSERT INTO score_counts (day, score, n) VALUES (NEW.day, NEW.score, 1)
        ON CONFLICT (day, score) DO UPDATE SET n = n + 1;
END;
CREATE TRIGGER IF NOT EXISTS daily_counted_out AFTER DELETE ON daily WHEN OLD.score > 0 BEGIN
    UPDATE score_counts SET n = n - 1 WHERE day = OLD.day AND score = OLD.score;
END;
CREATE TRIGGER IF NOT EXISTS daily_counted_again AFTER UPDATE OF score ON daily BEGIN
    UPDATE score_counts SET n = n - 1 WHERE day = OLD.day AND score = OLD.score AND OLD.score > 0;
    INSERT INTO score_counts (day, score, n) SELECT NEW.day, NEW.score, 1 WHERE NEW.score > 0
        ON CONFLICT (day, score) DO UPDATE SET n = n + 1;
END;
)sql";

// The counts, made from the rows when a file of an earlier layout first gets them.
constexpr const char* kCounts = R"sql(
CREATE TABLE score_counts (
    day INTEGER NOT NULL,
    score INTEGER NOT NULL,
    n INTEGER NOT NULL,
    PRIMARY KEY (day, score)
) WITHOUT ROWID;
INSERT INTO score_counts (day, score, n)
    SELECT -1, score, COUNT(*) FROM scores WHERE score > 0 GROUP BY score;
)sql";

// The days' boards kept: today's and the 29 before it.
constexpr std::int64_t kDaysKept = 30;
// The best rows of a day's board whose replays are kept.
constexpr int kDailyReplays = 100;
// Expired tickets let go by one post, so the table never holds many more than live tickets.
constexpr int kRunsPrunedAtOnce = 16;

// One use of a prepared statement: binds, steps, and leaves it reset for the next use.
class Use {
  public:
    // The statement belongs to the Connection; a Use only borrows it. Two Use objects on the same
    // statement must not overlap, since the first to end would reset the other's rows and
    // bindings.
    explicit Use(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Use() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end right after the call. The
    // length is passed along, so the text needs no closing zero. A view with a null data pointer
    // binds NULL, which the NOT NULL columns reject.
    Use& text(int index, std::string_view value) {
        sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Use& blob(int index, std::string_view value) {
        sqlite3_bind_blob(stmt_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Use& integer(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    int step() { return sqlite3_step(stmt_); }
    // The view points into memory of the statement and lasts until the next step or reset, so a
    // caller that keeps the value must copy it first. A NULL column reads as an empty view, which
    // is how a run with no verdict yet comes out. The pointer is fetched before the byte count,
    // the order SQLite asks for.
    std::string_view columnText(int index) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return {data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
    }
    std::string_view columnBlob(int index) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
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
    sqlite3_stmt* dailyTop = nullptr;
    sqlite3_stmt* dailyRow = nullptr;
    sqlite3_stmt* dailyPut = nullptr;
    sqlite3_stmt* dailyAbove = nullptr;
    sqlite3_stmt* allTimeRow = nullptr;
    sqlite3_stmt* counts = nullptr;
    sqlite3_stmt* tiesBefore = nullptr;
    sqlite3_stmt* dailyTiesBefore = nullptr;
    sqlite3_stmt* replayOf = nullptr;
    sqlite3_stmt* putReplay = nullptr;
    sqlite3_stmt* dropReplay = nullptr;
    sqlite3_stmt* pushedOut = nullptr;
    sqlite3_stmt* dropDaily = nullptr;
    sqlite3_stmt* dropReplays = nullptr;
    sqlite3_stmt* forgetDaily = nullptr;
    sqlite3_stmt* forgetReplays = nullptr;
    sqlite3_stmt* forgetCounts = nullptr;
    sqlite3_stmt* runOf = nullptr;
    sqlite3_stmt* runInsert = nullptr;
    sqlite3_stmt* runUpdate = nullptr;
    sqlite3_stmt* runVerdict = nullptr;
    sqlite3_stmt* runPrune = nullptr;

    Connection(const std::string& path, std::chrono::milliseconds busyTimeout, bool createSchema)
        : path_(path) {
        // NOMUTEX leaves out SQLite's own locking of the connection, so one thread at a time may
        // use it. The writer is guarded by writerMutex_, and a reader is taken out of the pool
        // while in use.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // A failed open can still hand back a handle that carries the error message, so the
            // text is copied before the handle is closed. Closing a null handle does nothing.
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
            // The writer alone passes true. WAL mode is stored in the file, so the readers opened
            // later find both the mode and the tables in place; without the tables prepareAll
            // would fail.
            if (createSchema) {
                exec("PRAGMA journal_mode = WAL");
                bringUpToDate();
            }
            prepareAll();
        } catch (...) {
            // The destructor does not run when a constructor throws, so the statements prepared so
            // far and the handle are released here.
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
    // The message is built before the exception unwinds, because the ROLLBACK that follows on the
    // same connection can replace what sqlite3_errmsg returns.
    [[noreturn]] void fail(const char* what) const {
        throw StorageError("SQLite " + path_ + ": " + what + " failed: " + sqlite3_errmsg(db_));
    }
    /// Steps a statement that gives no rows.
    void run(Use& use, const char* what) {
        if (use.step() != SQLITE_DONE) {
            fail(what);
        }
    }

  private:
    // The tables as this version keeps them, from a file of any earlier layout: the skeleton
    // (filled in later by keyOldRows), when each row was last posted (for rows from before, the
    // time they are brought up to date, so that none is taken from its holder at once) and the
    // counts of the scores.
    void bringUpToDate() {
        // The write lock is taken before the layout is looked at. When two processes open an old
        // file together, the second waits, then finds the columns already there instead of adding
        // them twice.
        exec("BEGIN IMMEDIATE");
        try {
            const bool hasCounts = answers(
                "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'score_counts'");
            // Creates the oldest layout when there is no table at all, so a new file takes the
            // same path as an old one: both columns are then added below, and the CREATE TABLE for
            // scores in kSchema finds nothing to do.
            exec(
                "CREATE TABLE IF NOT EXISTS scores (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, "
                "score INTEGER NOT NULL, arrival INTEGER NOT NULL)");
            const bool hasSkeleton =
                answers("SELECT 1 FROM pragma_table_info('scores') WHERE name = 'skeleton'");
            const bool hasPosted =
                answers("SELECT 1 FROM pragma_table_info('scores') WHERE name = 'posted'");
            if (!hasSkeleton) {
                exec("ALTER TABLE scores ADD COLUMN skeleton TEXT");
            }
            if (!hasPosted) {
                exec("ALTER TABLE scores ADD COLUMN posted INTEGER NOT NULL DEFAULT 0");
                exec("UPDATE scores SET posted = CAST(strftime('%s', 'now') AS INTEGER)");
            }
            // Done once per file, as kCounts has no IF NOT EXISTS. Rows with scores 50, 50 and 30
            // become a count of 2 for 50 and 1 for 30. From then on the triggers carry each
            // change, so a second filling would count rows twice.
            if (!hasCounts) {
                exec(kCounts);
            }
            exec(kSchema);
            exec("CREATE INDEX IF NOT EXISTS scores_by_skeleton ON scores (skeleton)");
            exec("COMMIT");
        } catch (...) {
            // Calls SQLite directly and ignores the result: exec could throw here and hide the
            // error that led to the rollback.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Whether a query gives a row.
    bool answers(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            fail("prepare");
        }
        const int rc = sqlite3_step(stmt);
        // Finalized before the result is judged, so that the throw below cannot leave the
        // statement behind and keep the database from closing.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            fail(sql);
        }
        return rc == SQLITE_ROW;
    }

    void prepareAll() {
        byName = prepare("SELECT name, key_hash, score, posted FROM scores WHERE name = ?1");
        // The comparison with ?2 gives 1 for the poster's own row and 0 for others, so DESC puts
        // the poster's first. With other people's rows at arrivals 4 and 9 and the poster's at 12,
        // the one at 12 is taken; without it, the one at 4.
        bySkeleton = prepare(
            "SELECT name, key_hash, score, posted FROM scores WHERE skeleton = ?1 "
            "ORDER BY key_hash = ?2 DESC, arrival ASC LIMIT 1");
        // An empty skeleton is stored as NULL, so that the row can't match a search by skeleton
        // and keyOldRows still finds it as not yet keyed.
        insert = prepare(
            "INSERT INTO scores (name, key_hash, score, arrival, skeleton, posted) "
            "VALUES (?1, ?2, ?3, ?4, NULLIF(?5, ''), ?6)");
        raise = prepare("UPDATE scores SET score = ?2, arrival = ?3, posted = ?4 WHERE name = ?1");
        // Renews the time of posting, which puts off reclaiming. The skeleton is filled in only
        // where it is missing; one already stored stays.
        touch = prepare(
            "UPDATE scores SET posted = ?2, skeleton = COALESCE(skeleton, NULLIF(?3, '')) "
            "WHERE name = ?1");
        remove = prepare("DELETE FROM scores WHERE name = ?1");
        top = prepare(
            "SELECT name, score FROM scores WHERE score > 0 ORDER BY score DESC, arrival ASC "
            "LIMIT ?1");
        // RETURNING gives the value after the update. The counter starts at 0, so the first
        // arrival is 1, and a rolled back transaction gives its number back.
        nextArrival = prepare("UPDATE arrivals SET next = next + 1 WHERE id = 1 RETURNING next");
        version = prepare("SELECT next FROM arrivals WHERE id = 1");
        unkeyed = prepare("SELECT name FROM scores WHERE skeleton IS NULL LIMIT 512");
        setSkeleton = prepare("UPDATE scores SET skeleton = ?2 WHERE name = ?1");
        dailyTop = prepare(
            "SELECT name, score FROM daily WHERE day = ?1 AND score > 0 "
            "ORDER BY score DESC, arrival ASC LIMIT ?2");
        dailyRow = prepare("SELECT score, arrival FROM daily WHERE day = ?1 AND name = ?2");
        // Overwrites the day's row whatever the scores are, so the caller must first check that
        // the new one is better. The arrival changes with the score, which puts a raised row
        // behind those that already had that score.
        dailyPut = prepare(
            "INSERT INTO daily (day, name, score, arrival) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (day, name) DO UPDATE SET score = excluded.score, "
            "arrival = excluded.arrival");
        // The inner LIMIT stops the scan once enough better rows are seen. The caller needs to
        // know whether there are at least that many, not the exact number.
        dailyAbove = prepare(
            "SELECT COUNT(*) FROM (SELECT 1 FROM daily WHERE day = ?1 AND "
            "(score > ?2 OR (score = ?2 AND arrival < ?3)) LIMIT ?4)");
        allTimeRow = prepare("SELECT score, arrival FROM scores WHERE name = ?1");
        // One pass gives the size of the board and the rows above a score. With counts of 2 for 50
        // and 1 for 30, asking for 30 gives 3 and 2. SUM over no rows is NULL, so COALESCE turns
        // an empty board into zeros.
        counts = prepare(
            "SELECT COALESCE(SUM(n), 0), COALESCE(SUM(CASE WHEN score > ?2 THEN n ELSE 0 END), 0) "
            "FROM score_counts WHERE day = ?1");
        tiesBefore = prepare("SELECT COUNT(*) FROM scores WHERE score = ?1 AND arrival < ?2");
        dailyTiesBefore =
            prepare("SELECT COUNT(*) FROM daily WHERE day = ?1 AND score = ?2 AND arrival < ?3");
        replayOf = prepare("SELECT replay FROM replays WHERE name = ?1 AND day = ?2");
        putReplay = prepare(
            "INSERT INTO replays (name, day, replay) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (name, day) DO UPDATE SET replay = excluded.replay");
        dropReplay = prepare("DELETE FROM replays WHERE name = ?1 AND day = ?2");
        // An offset of 100 skips the hundred best rows and names the 101st. On a shorter board the
        // inner query gives NULL, which equals no name, so nothing is deleted.
        pushedOut = prepare(
            "DELETE FROM replays WHERE day = ?1 AND name = (SELECT name FROM daily WHERE day = ?1 "
            "ORDER BY score DESC, arrival ASC LIMIT 1 OFFSET ?2)");
        dropDaily = prepare("DELETE FROM daily WHERE name = ?1");
        dropReplays = prepare("DELETE FROM replays WHERE name = ?1");
        forgetDaily = prepare("DELETE FROM daily WHERE day < ?1");
        // The lower bound spares day -1, which is the all-time board and would otherwise count as
        // older than each day.
        forgetReplays = prepare("DELETE FROM replays WHERE day >= 0 AND day < ?1");
        forgetCounts = prepare("DELETE FROM score_counts WHERE day >= 0 AND day < ?1");
        runOf = prepare("SELECT poster, post_hash, replay, verdict FROM runs WHERE nonce = ?1");
        runInsert = prepare(
            "INSERT INTO runs (nonce, expires, poster, post_hash, replay) "
            "VALUES (?1, ?2, ?3, ?4, ?5)");
        // The verdict belonged to the replay being replaced, so it is cleared in the same
        // statement.
        runUpdate =
            prepare("UPDATE runs SET post_hash = ?2, replay = ?3, verdict = NULL WHERE nonce = ?1");
        // Matching the post hash as well keeps a late verdict on an earlier post from landing on
        // the newer one that took its place under the same nonce.
        runVerdict = prepare("UPDATE runs SET verdict = ?3 WHERE nonce = ?1 AND post_hash = ?2");
        // The rows are chosen in an inner query because DELETE with its own LIMIT needs a build
        // option of SQLite. A run whose expiry equals the current time is still kept.
        runPrune = prepare(
            "DELETE FROM runs WHERE rowid IN (SELECT rowid FROM runs WHERE expires < ?1 LIMIT ?2)");
    }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            fail("prepare");
        }
        // Each statement is recorded here so that close can finalize it, also when a later prepare
        // fails halfway through prepareAll.
        all_.push_back(stmt);
        return stmt;
    }
    void close() {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (sqlite3_stmt* stmt : all_) {
            sqlite3_finalize(stmt);
        }
        all_.clear();
        sqlite3_close(db_);
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> all_;
};

// The row a post or a delete is about.
struct SqliteScoreBoard::Row {
    // The name as stored, which differs from the claimed one when the row was found by its
    // skeleton. Later updates and deletes must use this one.
    std::string name;
    bool sameKey = false;
    std::int64_t score = 0;
    // When the holder last posted, in the same Unix seconds that bringUpToDate writes;
    // addOnAllTime measures the reclaim time from it.
    std::int64_t posted = 0;
};

// What the all-time part of a post did, and the name the row is kept under.
struct SqliteScoreBoard::Claimed {
    WriteResult<AddOutcome> result;
    // Left empty when the claim was turned down. For a row the poster already holds it is the
    // stored spelling, under which the replay and the day's row must be filed too.
    std::string name;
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
    // Runs on early returns as well as on exceptions, so leaving a method without commit undoes
    // its writes. It must not throw, since it may run while another exception is unwinding.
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
        // Set only after COMMIT has succeeded, so that a COMMIT that throws is still followed by a
        // rollback.
        committed_ = true;
    }

  private:
    Connection& connection_;
    bool committed_ = false;
};

// Kept counts as a write because the touch statement has renewed the posting time. The other
// outcomes leave nothing to save, and their transaction is rolled back.
bool wrote(AddOutcome outcome) {
    return outcome == AddOutcome::Added || outcome == AddOutcome::Raised ||
           outcome == AddOutcome::Kept;
}

}  // namespace

// Opening the writer here brings the file up to date before a reader can be made, as readers are
// opened on demand by withReader.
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
        // The exact name wins over a lookalike, even when the lookalike is the poster's own. That
        // lets callers tell a name that is taken from one that merely resembles another.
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
    // The statement gives exactly one row; stepping on to its end completes the update before the
    // number is used.
    if (next.step() != SQLITE_DONE) {
        db.fail("count");
    }
    return arrival;
}

std::vector<ScoreRow> SqliteScoreBoard::readTop(Connection& db, int count, BoardId board) {
    std::vector<ScoreRow> rows;
    // Both statements leave out scores of 0, so a name that is merely held, with no score on the
    // all-time board, doesn't show.
    Use top(board.daily() ? db.dailyTop : db.top);
    if (board.daily()) {
        top.integer(1, board.day).integer(2, count);
    } else {
        top.integer(1, count);
    }
    int rc = SQLITE_ROW;
    while ((rc = top.step()) == SQLITE_ROW) {
        rows.push_back({std::string(top.columnText(0)), top.columnInt(1)});
    }
    if (rc != SQLITE_DONE) {
        db.fail("read");
    }
    return rows;
}

// Decides who may have the name and writes the all-time row. It opens no transaction: the caller
// must have begun one and must commit when wrote accepts the outcome. A refusal returns before
// anything is written.
SqliteScoreBoard::Claimed SqliteScoreBoard::addOnAllTime(Connection& db, const NameClaim& claim,
                                                         std::int64_t score,
                                                         const ClaimRules& rules, int rows) {
    const std::optional<Row> row = findRow(db, claim);
    // Another's name can be taken over only while its all-time score is 0 and its holder has been
    // silent long enough. With reclaimAfter 100 and a last post at 1000, it comes free at 1100 but
    // not at 1099. A reclaimAfter of 0 turns this off.
    const bool reclaimable = row && !row->sameKey && rules.reclaimAfter > 0 && row->score == 0 &&
                             rules.now - row->posted >= rules.reclaimAfter;
    if (row && !row->sameKey && !reclaimable) {
        return {{row->name == claim.name ? AddOutcome::Refused : AddOutcome::Lookalike, {}}, {}};
    }
    // An equal score is kept, not raised, so the row doesn't get a later arrival and lose its
    // place among ties. The counter stays as it is, since the standings have not changed.
    if (row && row->sameKey && row->score >= score) {
        Use touch(db.touch);
        touch.text(1, row->name).integer(2, rules.now).text(3, claim.skeleton);
        db.run(touch, "update");
        return {{AddOutcome::Kept, {}}, row->name};
    }
    // The quota applies to taking a name, new or reclaimed. A poster who already holds the row can
    // raise it whatever mayClaim says.
    if ((!row || reclaimable) && !rules.mayClaim) {
        return {{AddOutcome::OverQuota, {}}, {}};
    }
    // This has to come before the insert: the new claim may use the very same name, which is the
    // primary key. When the old row was found by skeleton its name can differ from the claimed
    // one, so the deletes go by the stored name.
    if (reclaimable) {
        // The name comes free with nothing of its earlier holder: no row, no day's row.
        for (sqlite3_stmt* stmt : {db.remove, db.dropDaily, db.dropReplays}) {
            Use remove(stmt);
            remove.text(1, row->name);
            db.run(remove, "delete");
        }
    }
    const std::uint64_t arrival = nextArrival(db);
    const bool raised = row && row->sameKey;
    if (raised) {
        Use raise(db.raise);
        raise.text(1, row->name).integer(2, score).integer(3, static_cast<std::int64_t>(arrival));
        db.run(raise.integer(4, rules.now), "update");
    } else {
        Use insert(db.insert);
        insert.text(1, claim.name).text(2, claim.keyHash).integer(3, score);
        insert.integer(4, static_cast<std::int64_t>(arrival)).text(5, claim.skeleton);
        db.run(insert.integer(6, rules.now), "insert");
    }
    // Read inside the transaction, so the rows already include this write and match the arrival
    // given as their version. A daily post asks for 0 rows and skips the query.
    Standing standing{rows > 0 ? readTop(db, rows, {}) : std::vector<ScoreRow>{}, arrival};
    return {{raised ? AddOutcome::Raised : AddOutcome::Added, std::move(standing)},
            raised ? row->name : claim.name};
}

WriteResult<AddOutcome> SqliteScoreBoard::addScore(const NameClaim& claim, std::int64_t score,
                                                   const ClaimRules& rules, int rows) {
    // Declared before the transaction and so released after it: the commit or rollback is finished
    // before another thread gets the writer connection.
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    Transaction transaction(db);
    Claimed claimed = addOnAllTime(db, claim, score, rules, rows);
    if (claimed.result.outcome == AddOutcome::Raised) {
        // A score raised without a run leaves no replay of an older, lower one beside it.
        Use drop(db.dropReplay);
        db.run(drop.text(1, claimed.name).integer(2, BoardId::kAllTime), "delete");
    }
    if (wrote(claimed.result.outcome)) {
        transaction.commit();
    }
    return std::move(claimed.result);
}

// Drops the days that fall out of the window. For today 100 the oldest day kept is 71, which makes
// 30 days with today. The bound already reached is remembered in daysKeptFrom_, so later posts of
// the same day, or of an earlier one, delete nothing.
void SqliteScoreBoard::forgetOldDays(Connection& db, std::int64_t today) {
    const std::int64_t oldestKept = today - (kDaysKept - 1);
    if (oldestKept <= daysKeptFrom_) {
        return;
    }
    // Deleting the day's rows fires the triggers, which lower the counts but leave their rows
    // standing at 0; the last statement removes those.
    for (sqlite3_stmt* stmt : {db.forgetDaily, db.forgetReplays, db.forgetCounts}) {
        Use forget(stmt);
        db.run(forget.integer(1, oldestKept), "delete");
    }
    daysKeptFrom_ = oldestKept;
}

// Stores a verified or unverified run alike; the replay is kept as given. On the all-time board
// the replay follows the score. On a day's board the name is first secured on the all-time board,
// then the day's row is written and the replay is kept if the row ranks high enough.
WriteResult<AddOutcome> SqliteScoreBoard::addRun(const NameClaim& claim, BoardId board,
                                                 std::int64_t score, std::string_view replay,
                                                 const ClaimRules& rules, int rows) {
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    Transaction transaction(db);
    if (!board.daily()) {
        Claimed claimed = addOnAllTime(db, claim, score, rules, rows);
        const AddOutcome outcome = claimed.result.outcome;
        // A kept score leaves the stored replay alone, since that one belongs to the score still
        // on the board.
        if (outcome == AddOutcome::Added || outcome == AddOutcome::Raised) {
            Use put(db.putReplay);
            put.text(1, claimed.name).integer(2, BoardId::kAllTime).blob(3, replay);
            db.run(put, "insert");
        }
        if (wrote(outcome)) {
            transaction.commit();
        }
        return std::move(claimed.result);
    }
    // The name is held on the all-time board (claimed there with 0 when it is new), then the
    // day's row keeps the better score.
    Claimed held = addOnAllTime(db, claim, 0, rules, 0);
    // Refused, lookalike or over quota: the day's board is left untouched and the transaction
    // rolls back.
    if (!wrote(held.result.outcome)) {
        return std::move(held.result);
    }
    forgetOldDays(db, board.day);
    std::optional<std::int64_t> stored;
    {
        Use row(db.dailyRow);
        row.integer(1, board.day).text(2, held.name);
        const int rc = row.step();
        if (rc == SQLITE_ROW) {
            stored = row.columnInt(0);
        } else if (rc != SQLITE_DONE) {
            db.fail("read");
        }
    }
    // Still commits, so that the posting time renewed above is saved; otherwise someone who plays
    // only daily boards without improving could lose the name.
    if (stored && *stored >= score) {
        transaction.commit();
        return {AddOutcome::Kept, {}};
    }
    const auto arrival = static_cast<std::int64_t>(nextArrival(db));
    {
        Use put(db.dailyPut);
        put.integer(1, board.day).text(2, held.name).integer(3, score).integer(4, arrival);
        db.run(put, "insert");
    }
    // Only the best hundred of a day keep their replays: this one if it is among them, and the
    // row it pushed to the hundred and first place loses its own.
    std::int64_t above = 0;
    {
        Use count(db.dailyAbove);
        count.integer(1, board.day).integer(2, score).integer(3, arrival).integer(4, kDailyReplays);
        if (count.step() != SQLITE_ROW) {
            db.fail("read");
        }
        above = count.columnInt(0);
    }
    // The count is of rows ahead of this one: 99 means place 100 and the replay is kept, 100 means
    // place 101 or lower and it is not. Rows with the same score all came earlier, so they count
    // as ahead.
    if (above < kDailyReplays) {
        Use put(db.putReplay);
        db.run(put.text(1, held.name).integer(2, board.day).blob(3, replay), "insert");
        Use out(db.pushedOut);
        db.run(out.integer(1, board.day).integer(2, kDailyReplays), "delete");
    }
    Standing standing{readTop(db, rows, board), static_cast<std::uint64_t>(arrival)};
    transaction.commit();
    return {stored ? AddOutcome::Raised : AddOutcome::Added, std::move(standing)};
}

WriteResult<DeleteOutcome> SqliteScoreBoard::deleteScore(const NameClaim& claim, int rows) {
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    Transaction transaction(db);
    const std::optional<Row> row = findRow(db, claim);
    // A lookalike held by another key counts as missing, while the exact name under another key is
    // refused below. A row of the poster's own is deleted even if found by skeleton, under its
    // stored name.
    if (!row || (!row->sameKey && row->name != claim.name)) {
        return {DeleteOutcome::Missing, {}};  // another's lookalike is not the poster's to free
    }
    if (!row->sameKey) {
        return {DeleteOutcome::Refused, {}};
    }
    for (sqlite3_stmt* stmt : {db.remove, db.dropDaily, db.dropReplays}) {
        Use remove(stmt);
        db.run(remove.text(1, row->name), "delete");
    }
    // A delete also advances the counter, so the standing without the row gets a new version.
    Standing standing{{}, nextArrival(db)};
    standing.rows = readTop(db, rows, {});
    transaction.commit();
    return {DeleteOutcome::Deleted, std::move(standing)};
}

// Lends a connection to the given function and puts it back afterwards. The lock covers only the
// pool, not the read, so reads run side by side, and the pool grows to the largest number that ran
// at once. The function must return values it owns: its statements are reset before COMMIT, which
// ends any view into them.
template <class Read>
auto SqliteScoreBoard::withReader(Read read) {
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
    // One snapshot of the file for the whole read; a failure takes the connection with it.
    db->exec("BEGIN");
    auto answer = read(*db);
    db->exec("COMMIT");
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(db));
    return answer;
}

Standing SqliteScoreBoard::top(int count, BoardId board) {
    return withReader([&](Connection& db) {
        Standing standing;
        // Read in the same snapshot as the rows, so the version can't belong to a state before or
        // after them.
        Use version(db.version);
        if (version.step() != SQLITE_ROW) {
            db.fail("read");
        }
        standing.version = static_cast<std::uint64_t>(version.columnInt(0));
        standing.rows = readTop(db, count, board);
        return standing;
    });
}

Rank SqliteScoreBoard::rank(const std::string& name, BoardId board) {
    return withReader([&](Connection& db) {
        // The place is the rows of higher scores (a sum over the counts of the scores, however
        // many rows there are) and the rows of the same score reached before this one.
        std::optional<std::pair<std::int64_t, std::int64_t>> row;
        {
            Use find(board.daily() ? db.dailyRow : db.allTimeRow);
            if (board.daily()) {
                find.integer(1, board.day).text(2, name);
            } else {
                find.text(1, name);
            }
            const int rc = find.step();
            if (rc == SQLITE_ROW) {
                row.emplace(find.columnInt(0), find.columnInt(1));
            } else if (rc != SQLITE_DONE) {
                db.fail("read");
            }
        }
        // A name without a row still gets the size of the board; with a score of 0 the query for
        // the rows above is harmless, as that number is then not used.
        const std::int64_t score = row ? row->first : 0;
        Rank rank;
        std::int64_t above = 0;
        {
            Use counts(db.counts);
            counts.integer(1, board.day).integer(2, score);
            if (counts.step() != SQLITE_ROW) {
                db.fail("read");
            }
            rank.size = counts.columnInt(0);
            above = counts.columnInt(1);
        }
        if (!row || score <= 0) {
            return rank;
        }
        Use ties(board.daily() ? db.dailyTiesBefore : db.tiesBefore);
        if (board.daily()) {
            ties.integer(1, board.day).integer(2, score).integer(3, row->second);
        } else {
            ties.integer(1, score).integer(2, row->second);
        }
        if (ties.step() != SQLITE_ROW) {
            db.fail("read");
        }
        // With 50, 50 and 30 on the board, the later 50 has none above and one tie before it, so
        // its place is 2. The 30 has two above and no tie, so its place is 3.
        rank.place = above + ties.columnInt(0) + 1;
        return rank;
    });
}

std::optional<std::string> SqliteScoreBoard::replay(const std::string& name, BoardId board) {
    return withReader([&](Connection& db) -> std::optional<std::string> {
        Use find(db.replayOf);
        find.text(1, name).integer(2, board.day);
        const int rc = find.step();
        if (rc == SQLITE_ROW) {
            return std::string(find.columnBlob(0));
        }
        if (rc != SQLITE_DONE) {
            db.fail("read");
        }
        return std::nullopt;
    });
}

// Ties a nonce to its first poster and tells a repeat from a new post. The lookup and the write
// share one transaction that holds the write lock, so two processes can't both find the nonce
// free.
RunRecord SqliteScoreBoard::claimRun(const RunClaim& claim) {
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    Transaction transaction(db);
    {
        Use prune(db.runPrune);
        db.run(prune.integer(1, claim.now).integer(2, kRunsPrunedAtOnce), "delete");
    }
    RunRecord record;
    std::optional<std::pair<std::string, std::string>> held;  // poster, post hash
    {
        Use find(db.runOf);
        find.text(1, claim.nonce);
        const int rc = find.step();
        if (rc == SQLITE_ROW) {
            held.emplace(find.columnText(0), find.columnText(1));
            record.earlier = find.columnBlob(2);
            record.verdict = find.columnText(3);
        } else if (rc != SQLITE_DONE) {
            db.fail("read");
        }
    }
    if (!held) {
        Use insert(db.runInsert);
        insert.text(1, claim.nonce).integer(2, claim.expires).text(3, claim.poster);
        db.run(insert.text(4, claim.postHash).blob(5, claim.replay), "insert");
        // Whatever the lookup left is replaced by a default record, which is the answer for a
        // nonce seen for the first time.
        record = RunRecord{};
    } else if (held->first != claim.poster) {
        record = RunRecord{RunRecord::Kind::Foreign, {}, {}};
    } else if (held->second == claim.postHash) {
        // The same post sent again: the stored verdict is handed back, empty if none was recorded
        // yet, and the row is not changed.
        record.kind = RunRecord::Kind::Same;
        record.earlier.clear();
    } else {
        // The same poster with a different post: the caller gets the replay held until now, while
        // the row takes the new one and loses its verdict.
        record.kind = RunRecord::Kind::Next;
        record.verdict.clear();
        Use update(db.runUpdate);
        update.text(1, claim.nonce).text(2, claim.postHash).blob(3, claim.replay);
        db.run(update, "update");
    }
    // Commits in each case, also for a foreign poster, so that the pruning done at the start is
    // saved.
    transaction.commit();
    return record;
}

void SqliteScoreBoard::recordVerdict(const std::string& nonce, const std::string& postHash,
                                     const std::string& verdict) {
    std::lock_guard lock(writerMutex_);
    Connection& db = *writer_;
    // A single UPDATE is its own transaction, so none is opened here. If the run was pruned or
    // replaced in the meantime no row matches, and that is not an error.
    Use update(db.runVerdict);
    db.run(update.text(1, nonce).text(2, postHash).text(3, verdict), "update");
}
// Gives a skeleton to rows stored without one, in batches of up to 512. With 1100 such rows the
// batches are 512, 512 and 76, and a fourth, empty read ends the loop. The writer lock is held
// throughout, so skeletonOf must not call a writing method of this board.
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
        // One transaction per batch keeps the file's write lock short, so other processes can
        // write between batches.
        Transaction transaction(db);
        for (const std::string& name : names) {
            // A name no skeleton can be made of keeps one of its own, and is found by name.
            std::string skeleton = skeletonOf(name);
            Use set(db.setSkeleton);
            // The stored value must not be NULL, or the same name would come back in each batch
            // and the loop would never end. The leading \x01 byte followed by the name keeps these
            // values distinct from one another.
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
