#include "engine/store/SqliteStore.h"

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <ctime>
#include <system_error>
#include <utility>

namespace ch {
namespace fs = std::filesystem;

namespace {

// One table: the key, its kind (0 integer, 1 float, 2 string) and the value. A float is kept as
// the integer of its bit pattern, so every float comes back with the very same bits (a REAL
// column would turn NaN into NULL).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS store_values ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 2), "
    "value NOT NULL)";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM store_values";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO store_values (key, kind, value) VALUES (?1, ?2, ?3)";

// How long a statement waits for another program's lock on the file before it gives up, in
// milliseconds. Writes run on the game's main thread, so a locked file costs a few frames at most.
constexpr int kBusyTimeoutMs = 100;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// A file whose content SQLite cannot make sense of, as opposed to one it cannot reach.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

}  // namespace

struct SqliteStore::Connection {
    Db db;
    Statement upsert;  // declared after db: finalized before the file is closed
};

namespace {

enum class Fault { none, damaged, unusable, foreign };

struct Attempt {
    std::unique_ptr<SqliteStore::Connection> connection;
    MemoryStore values;
    Fault fault = Fault::none;
    std::string reason;
};

Attempt failed(Fault fault, std::string reason) {
    Attempt attempt;
    attempt.fault = fault;
    attempt.reason = oneLine(std::move(reason));
    return attempt;
}

Attempt failedOn(sqlite3* db, int rc, Fault faultIfNotDamage) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return failed(isDamage(rc) ? Fault::damaged : faultIfNotDamage, message);
}

// Runs one statement to its end; firstRow gets the first column of its first row, if any.
int run(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        return rc;
    }
    bool first = true;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (first && firstRow != nullptr) {
            const auto* text = sqlite3_column_text(statement.get(), 0);
            *firstRow = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Store::Value columnValue(sqlite3_stmt* statement, int kind) {
    switch (kind) {
        case 0:
            return static_cast<std::int32_t>(sqlite3_column_int(statement, 2));
        case 1:
            return std::bit_cast<float>(
                static_cast<std::int32_t>(sqlite3_column_int(statement, 2)));
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
            const int size = sqlite3_column_bytes(statement, 2);
            return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
        }
    }
}

// What the file's schema says about whose it is.
struct Owner {
    int rc = SQLITE_OK;
    bool ours = true;          // empty, or it holds the store's table with the store's columns
    std::string otherObjects;  // when not ours: the first few of its own tables and such
};

Owner inspectSchema(sqlite3* db) {
    Owner owner;
    sqlite3_stmt* raw = nullptr;
    owner.rc = sqlite3_prepare_v2(
        db, "SELECT name, name = 'store_values' AND type = 'table' FROM sqlite_master", -1, &raw,
        nullptr);
    Statement statement(raw);
    if (owner.rc != SQLITE_OK) {
        return owner;
    }
    bool hasTable = false;
    int others = 0;
    while ((owner.rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (sqlite3_column_int(statement.get(), 1) != 0) {
            hasTable = true;
            continue;
        }
        // Only the table's own key index may stand beside it in a file that is ours alone, but
        // a store somebody added a table to is still a store: what counts is our table.
        if (++others <= 3) {
            const auto* name = sqlite3_column_text(statement.get(), 0);
            owner.otherObjects += (others > 1 ? ", " : "") + std::string("\"") +
                                  (name != nullptr ? reinterpret_cast<const char*>(name) : "") +
                                  "\"";
        }
    }
    if (owner.rc != SQLITE_DONE) {
        return owner;
    }
    owner.rc = SQLITE_OK;
    if (!hasTable) {
        owner.ours = others == 0;
        return owner;
    }
    // A table of the store's name must have the store's columns to be the store's.
    std::string columns;
    owner.rc = run(db,
                   "SELECT count(*) FROM pragma_table_info('store_values') "
                   "WHERE name IN ('key', 'kind', 'value')",
                   &columns);
    if (owner.rc == SQLITE_OK && columns != "3") {
        owner.ours = false;
        owner.otherObjects = "\"store_values\" with other columns";
    }
    return owner;
}

// Opens the file, checks that it is a sound store and loads every value. Touches nothing on
// disk unless the file is a sound store (or a new, empty one).
Attempt connect(const fs::path& path) {
    sqlite3* raw = nullptr;
    const int openRc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (openRc != SQLITE_OK) {
        return failedOn(db.get(), openRc, Fault::unusable);
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        return failed(Fault::unusable, "the file is read-only");
    }
    // Another program's database is refused before anything is written to it; closing must not
    // even fold its write-ahead log into it.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const Owner owner = inspectSchema(db.get());
    if (owner.rc == SQLITE_OK && !owner.ours) {
        return failed(Fault::foreign, "it is another program's database (it holds " +
                                          owner.otherObjects +
                                          ", not the game's values); it was left as it was");
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (owner.rc != SQLITE_OK) {
        return failedOn(db.get(), owner.rc, Fault::unusable);
    }

    std::string verdict;
    if (int rc = run(db.get(), "PRAGMA integrity_check", &verdict); rc != SQLITE_OK) {
        return failedOn(db.get(), rc, Fault::unusable);
    }
    if (verdict != "ok") {
        return failed(Fault::damaged, "integrity check: " + verdict);
    }
    // WAL keeps each commit to one append; NORMAL syncing keeps every committed write through a
    // crash of the game and the file consistent through a power cut, without a disk flush per
    // write on the main thread.
    if (int rc = run(db.get(), "PRAGMA journal_mode = WAL"); rc != SQLITE_OK) {
        return failedOn(db.get(), rc, Fault::unusable);
    }
    if (int rc = run(db.get(), "PRAGMA synchronous = NORMAL"); rc != SQLITE_OK) {
        return failedOn(db.get(), rc, Fault::unusable);
    }
    if (int rc = run(db.get(), kCreateTable); rc != SQLITE_OK) {
        return failedOn(db.get(), rc, Fault::unusable);
    }

    Attempt attempt;
    sqlite3_stmt* rawSelect = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), kSelectAll, -1, &rawSelect, nullptr);
    Statement select(rawSelect);
    if (rc != SQLITE_OK) {
        return failedOn(db.get(), rc, Fault::unusable);
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
        const int keySize = sqlite3_column_bytes(select.get(), 0);
        attempt.values.put(
            std::string_view(key != nullptr ? key : "", static_cast<std::size_t>(keySize)),
            columnValue(select.get(), sqlite3_column_int(select.get(), 1)));
    }
    if (rc != SQLITE_DONE) {
        return failedOn(db.get(), rc, Fault::unusable);
    }

    sqlite3_stmt* rawUpsert = nullptr;
    rc = sqlite3_prepare_v2(db.get(), kUpsert, -1, &rawUpsert, nullptr);
    Statement upsert(rawUpsert);
    if (rc != SQLITE_OK) {
        return failedOn(db.get(), rc, Fault::unusable);
    }
    attempt.connection = std::make_unique<SqliteStore::Connection>();
    attempt.connection->db = std::move(db);
    attempt.connection->upsert = std::move(upsert);
    return attempt;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

// Renames the file (with SQLite's side files, if any) to the first free
// "<name>.corrupt-<UTC time>[-N]" beside it; returns the new name, or empty on failure.
fs::path moveAside(const fs::path& path, std::string* reason) {
    const std::string base = ".corrupt-" + utcStamp();
    fs::path target = withSuffix(path, base);
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(withSuffix(target, "-wal"), ec); ++n) {
        target = withSuffix(path, base + "-" + std::to_string(n));
    }
    for (std::string_view side : {"", "-wal", "-shm"}) {
        const fs::path from = withSuffix(path, side);
        if (side.empty() || fs::exists(from, ec)) {
            fs::rename(from, withSuffix(target, side), ec);
            if (ec) {
                *reason = "cannot move the damaged file " + quoted(from) + " aside (" +
                          ec.message() + ")";
                return {};
            }
        }
    }
    return target;
}

// The store holds the install's leaderboard secret: the file and SQLite's side files beside it
// are for the player's account alone. SQLite gives side files the mode of the store file.
void keepToOwner(const fs::path& file, Log& log) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path p = file;
        p += suffix;
        std::error_code ec;
        if (!fs::exists(p, ec)) {
            continue;
        }
        // Only takes rights away: a file the player made read-only stays so.
        fs::permissions(p, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove,
                        ec);
        if (ec) {
            log.write("Store file " + quoted(p) + " cannot be made private (" + ec.message() + ")");
        }
    }
}

// The whole opening: folders, the file's checks, moving a damaged file aside.
Attempt openFile(const fs::path& path, Log& log) {
    if (path.empty()) {
        return failed(Fault::unusable, "no file name given");
    }
    std::error_code ec;
    if (const fs::path folder = path.parent_path(); !folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return failed(Fault::unusable,
                          "cannot create its folder " + quoted(folder) + " (" + ec.message() + ")");
        }
    }
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        return failed(Fault::unusable, "it is a folder");
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return failed(Fault::unusable, "it is not a regular file");
    }

    // SQLite reads a name starting with "file:" as a URI with options of its own; an absolute
    // path never starts so, whatever folder the player's environment names.
    const fs::path file = fs::absolute(path, ec);
    if (ec) {
        return failed(Fault::unusable, ec.message());
    }
    // The file's rights are only narrowed once it is known to be the store: another program's
    // file is not touched at all. SQLite makes the side files with the file's own rights, and
    // reading the file writes nothing to them.
    Attempt attempt = connect(file);
    if (attempt.fault == Fault::foreign || attempt.fault == Fault::unusable) {
        return attempt;
    }
    if (attempt.fault == Fault::none) {
        keepToOwner(file, log);
        return attempt;
    }
    std::string reason;
    const fs::path aside = moveAside(file, &reason);
    if (aside.empty()) {
        return failed(Fault::unusable, reason);
    }
    log.write("Store file " + quoted(path) + " is damaged (" + attempt.reason + "); moved it to " +
              quoted(aside) + " and started a fresh store");
    attempt = connect(file);
    if (attempt.fault == Fault::damaged) {
        attempt.fault = Fault::unusable;
    }
    keepToOwner(file, log);
    return attempt;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& path, Log& log, std::string* error) {
    Attempt attempt = openFile(path, log);
    if (attempt.fault != Fault::none) {
        if (error != nullptr) {
            *error = "cannot use " + quoted(path) + " as the store file: " + attempt.reason;
        }
        return nullptr;
    }
    return std::make_unique<SqliteStore>(OpenKey{}, path, log, std::move(attempt.connection),
                                         std::move(attempt.values));
}

SqliteStore::SqliteStore(OpenKey, fs::path path, Log& log, std::unique_ptr<Connection> file,
                         MemoryStore values)
    : path_(std::move(path)),
      log_(&log),
      values_(std::move(values)),
      connection_(std::move(file)) {}

SqliteStore::~SqliteStore() {
    if (!unsaved_.empty()) {
        saveUnsaved();
    }
}

void SqliteStore::write(std::string_view key, Value value) {
    if (values_.put(key, std::move(value))) {
        unsaved_.emplace(key);
    }
    if (!unsaved_.empty()) {
        saveUnsaved();
    }
}

void SqliteStore::saveUnsaved() {
    bool reopened = false;
    while (true) {
        if (connection_ == nullptr) {
            if (!reconnect()) {
                return;
            }
            reopened = true;
        }
        const SaveFailure failure = saveEach();
        if (failure.rc == SQLITE_OK) {
            failing_ = false;
            return;
        }
        // The file was deleted or replaced under us, so writes to it would go nowhere: open the
        // path afresh, once per write; a file that keeps going away is a failure like any other.
        const bool moved = failure.rc == SQLITE_READONLY_DBMOVED;
        if (moved) {
            connection_.reset();
        }
        if (moved && !reopened) {
            log_->write(
                "Store file " + quoted(path_) +
                " was removed or replaced while the game ran; writing it again from memory");
            continue;
        }
        reportFailure(failure.key, failure.message);
        return;
    }
}

SqliteStore::SaveFailure SqliteStore::saveEach() {
    sqlite3* db = connection_->db.get();
    sqlite3_stmt* upsert = connection_->upsert.get();
    // With a write-ahead log SQLite goes on writing to a deleted file without a word; ask it
    // whether the path still names the file it has open.
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
        moved != 0) {
        return {SQLITE_READONLY_DBMOVED, *unsaved_.begin(), "the file was removed or replaced"};
    }
    while (!unsaved_.empty()) {
        const std::string& key = *unsaved_.begin();
        const Value& value = *values_.find(key);
        sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(upsert, 2, static_cast<int>(value.index()));
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(upsert, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(upsert, 3, std::bit_cast<std::int32_t>(*f));
        } else {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text64(upsert, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        const int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) {
            SaveFailure failure{rc, key, oneLine(sqlite3_errmsg(db))};
            if (sqlite3_get_autocommit(db) == 0) {
                run(db, "ROLLBACK");
            }
            return failure;
        }
        unsaved_.erase(unsaved_.begin());
    }
    return {};
}

// Opens the path again after the file went away. The file found there may hold none of what
// the game has, so every value in memory is written to it again.
bool SqliteStore::reconnect() {
    Attempt attempt = openFile(path_, *log_);
    if (attempt.fault != Fault::none) {
        reportFailure(*unsaved_.begin(), attempt.reason);
        return false;
    }
    connection_ = std::move(attempt.connection);
    for (std::string& key : values_.keys()) {
        unsaved_.insert(std::move(key));
    }
    return true;
}

void SqliteStore::reportFailure(std::string_view key, std::string_view reason) {
    if (failing_) {
        return;
    }
    failing_ = true;
    log_->write("Could not save \"" + std::string(key) + "\" to the store file " + quoted(path_) +
                " (" + oneLine(std::string(reason)) +
                "); keeping it in memory and trying again on the next write");
}

}  // namespace ch
