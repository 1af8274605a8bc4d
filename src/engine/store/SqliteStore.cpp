#include "engine/store/SqliteStore.h"

#include <system_error>
#include <utility>

#include "engine/store/SqliteHandles.h"
#include "engine/store/StoreSalvage.h"

namespace ch {
namespace fs = std::filesystem;
using sqlite::quoted;

struct SqliteStore::Connection {
    sqlite::Db db;
    sqlite::Statement upsert;  // declared after db: finalized before the file is closed
};

namespace {

enum class Fault { none, damaged, unusable, foreign };

// One try at opening the file. With Fault::none and no connection, the values were read but the
// file takes no writes now (reason says why).
struct Attempt {
    std::unique_ptr<SqliteStore::Connection> connection;
    MemoryStore values;
    Fault fault = Fault::none;
    std::string reason;
    int rc = SQLITE_OK;
    bool noSpace = false;
    bool valuesUnsaved = false;  // values are not in the file (salvaged into memory only)
    std::string heldAlone;       // why the file is held without a shared index, if it is
};

Attempt failed(Fault fault, std::string reason, int rc = SQLITE_CANTOPEN) {
    Attempt attempt;
    attempt.fault = fault;
    attempt.reason = sqlite::oneLine(std::move(reason));
    attempt.rc = rc;
    return attempt;
}

Attempt failedOn(sqlite3* db, int rc, Fault faultIfNotDamage) {
    const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    Attempt attempt = failed(sqlite::isDamage(rc) ? Fault::damaged : faultIfNotDamage, message, rc);
    attempt.noSpace = sqlite::isNoSpace(rc, db);
    return attempt;
}

// What the file's schema says about whose it is.
struct Owner {
    int rc = SQLITE_OK;
    bool ours = true;          // empty, or it holds the store's table with the store's columns
    bool hasTable = false;     // the store's table is there
    std::string otherObjects;  // when not ours: the first few of its own tables and such
};

Owner inspectSchema(sqlite3* db) {
    Owner owner;
    sqlite::Statement statement = sqlite::prepare(
        db, "SELECT name, name = 'store_values' AND type = 'table' FROM sqlite_master", &owner.rc);
    if (owner.rc != SQLITE_OK) {
        return owner;
    }
    int others = 0;
    while ((owner.rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (sqlite3_column_int(statement.get(), 1) != 0) {
            owner.hasTable = true;
            continue;
        }
        // Only the table's own key index stands beside it in a file that is ours alone, but a
        // store somebody added a table to is still a store: what counts is our table.
        if (++others <= 3) {
            owner.otherObjects += (others > 1 ? ", " : "") + std::string("\"") +
                                  sqlite::columnText(statement.get(), 0) + "\"";
        }
    }
    if (owner.rc != SQLITE_DONE) {
        return owner;
    }
    owner.rc = SQLITE_OK;
    if (!owner.hasTable) {
        owner.ours = others == 0;
        return owner;
    }
    // A table of the store's name must have the store's columns to be the store's.
    std::string columns;
    owner.rc = sqlite::run(db,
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
// disk unless the file is a sound store (or a new, empty one). exclusive: see sqlite::open.
Attempt connect(const fs::path& path, bool exclusive) {
    int rc = SQLITE_OK;
    sqlite::Db db = sqlite::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, exclusive, &rc);
    if (rc != SQLITE_OK) {
        return failedOn(db.get(), rc, Fault::unusable);
    }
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
    if (rc = sqlite::run(db.get(), "PRAGMA integrity_check", &verdict); rc != SQLITE_OK) {
        return failedOn(db.get(), rc, Fault::unusable);
    }
    if (verdict != "ok") {
        return failed(Fault::damaged, "integrity check: " + verdict, SQLITE_CORRUPT);
    }

    Attempt attempt;
    if (owner.hasTable) {
        sqlite::Statement select =
            sqlite::prepare(db.get(), "SELECT key, kind, value FROM store_values", &rc);
        while (rc == SQLITE_OK && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
            if (auto value = sqlite::rowValue(select.get(), 1)) {
                attempt.values.put(sqlite::columnText(select.get(), 0), std::move(*value));
            }
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE) {
            return failedOn(db.get(), rc, Fault::unusable);
        }
    }

    // What follows writes (a new store's layout, the journal mode of a file that has none yet):
    // a disk that takes no writes leaves a readable store that saves later.
    auto cannotWrite = [&](int failure) {
        if (!sqlite::isDiskFailure(failure)) {
            return failedOn(db.get(), failure, Fault::unusable);
        }
        attempt.reason = sqlite::oneLine(sqlite3_errmsg(db.get()));
        attempt.rc = failure;
        attempt.noSpace = sqlite::isNoSpace(failure, db.get());
        return std::move(attempt);
    };
    // WAL keeps each commit to one append; NORMAL syncing keeps every committed write through a
    // crash of the game and the file consistent through a power cut, without a disk flush per
    // write on the main thread.
    for (const char* setup :
         {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL", sqlite::kCreateTable}) {
        if (rc = sqlite::run(db.get(), setup); rc != SQLITE_OK) {
            return cannotWrite(rc);
        }
    }
    sqlite::Statement upsert = sqlite::prepare(db.get(), sqlite::kUpsert, &rc);
    if (rc != SQLITE_OK) {
        return cannotWrite(rc);
    }
    // A new store's layout goes into the main file at once. Left in the log, it would make the
    // file grow at the first fold, so that a disk full of log could never be folded to make
    // room.
    if (!owner.hasTable) {
        sqlite::run(db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    attempt.connection = std::make_unique<SqliteStore::Connection>();
    attempt.connection->db = std::move(db);
    attempt.connection->upsert = std::move(upsert);
    return attempt;
}

// The store holds the install's leaderboard secret: the file and SQLite's side files beside it
// are for the player's account alone. SQLite gives side files the mode of the store file.
void keepToOwner(const fs::path& file, Log& log) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path p = sqlite::withSuffix(file, suffix);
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

// The whole opening: folders, the file's checks, a full disk, saving a damaged file.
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
    bool exclusive = false;
    Attempt attempt = connect(file, exclusive);
    if (attempt.fault == Fault::unusable && sqlite::isDiskFailure(attempt.rc)) {
        // Reading a store in WAL mode needs room for SQLite's shared index file beside it; on a
        // full disk the index is kept in memory instead, with the file held for this game alone.
        Attempt alone = connect(file, true);
        if (alone.fault != Fault::unusable) {
            alone.heldAlone = attempt.reason;
            attempt = std::move(alone);
            exclusive = true;
        }
    }
    if (attempt.fault == Fault::foreign || attempt.fault == Fault::unusable) {
        return attempt;
    }
    if (attempt.fault == Fault::damaged) {
        StoreSalvage::Outcome saved = StoreSalvage(file, exclusive).run();
        if (saved.aside.empty()) {
            return failed(Fault::unusable, saved.failure);
        }
        log.write("Store file " + quoted(path) + " is damaged (" + attempt.reason +
                  "); kept it as " + quoted(saved.aside) + " and " + saved.summary);
        if (!saved.fileReady) {
            Attempt later;
            later.values = std::move(saved.values);
            later.valuesUnsaved = true;
            later.reason = saved.failure;
            later.rc = SQLITE_CANTOPEN;
            later.noSpace = saved.noSpace;
            return later;
        }
        attempt = connect(file, exclusive);
        if (attempt.fault == Fault::damaged) {
            attempt.fault = Fault::unusable;
        }
        if (attempt.fault != Fault::none) {
            return attempt;
        }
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
    if (!attempt.heldAlone.empty()) {
        log.write("Store file " + quoted(path) + " has no room for its shared index file (" +
                  attempt.heldAlone + "); this game holds the file alone until it closes");
    }
    auto store = std::make_unique<SqliteStore>(OpenKey{}, path, log, std::move(attempt.connection),
                                               std::move(attempt.values));
    if (attempt.valuesUnsaved) {
        for (std::string& key : store->values_.keys()) {
            store->unsaved_.insert(std::move(key));
        }
    }
    if (store->connection_ == nullptr) {
        store->reportFailure({}, attempt.reason, attempt.noSpace);
    }
    return store;
}

SqliteStore::SqliteStore(OpenKey, fs::path path, Log& log, std::unique_ptr<Connection> file,
                         MemoryStore values)
    : path_(std::move(path)),
      log_(&log),
      values_(std::move(values)),
      connection_(std::move(file)) {}

SqliteStore::~SqliteStore() {
    if (unsaved_.empty()) {
        return;
    }
    checkpoint();
    if (!saveUnsaved()) {
        log_->write("Closing with " + std::to_string(unsaved_.size()) +
                    " values that the store file " + quoted(path_) + " could not take (" +
                    lastFailure_ + "); they are lost");
    }
}

SqliteStore::Saving SqliteStore::saving() const {
    if (!failing_) {
        return Saving::ok;
    }
    return noSpace_ ? Saving::pausedDiskFull : Saving::paused;
}

void SqliteStore::write(std::string_view key, Value value) {
    if (values_.put(key, std::move(value))) {
        unsaved_.emplace(key);
    }
    if (!unsaved_.empty()) {
        saveUnsaved();
    }
}

void SqliteStore::retrySaving() {
    if (!dirty()) {
        return;
    }
    if (connection_ != nullptr) {
        sqlite3_busy_timeout(connection_->db.get(), 0);
    }
    saveUnsaved();
    if (connection_ != nullptr) {
        sqlite3_busy_timeout(connection_->db.get(), sqlite::kBusyTimeoutMs);
    }
}

// A full disk is often full of the store's own write-ahead log: folding the log into the file
// and cutting it back makes room for the next commit.
void SqliteStore::checkpoint() {
    if (connection_ != nullptr) {
        sqlite::run(connection_->db.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    }
}

bool SqliteStore::saveUnsaved() {
    SaveResult result = saveOnce();
    if (result.rc != SQLITE_OK && result.noSpace && connection_ != nullptr) {
        checkpoint();
        result = saveOnce();
    }
    if (result.rc != SQLITE_OK) {
        reportFailure(result.key, result.message, result.noSpace);
        return false;
    }
    if (failing_) {
        failing_ = false;
        log_->write("Store file " + quoted(path_) +
                    " takes writes again; every value kept in memory is saved");
    }
    if (result.saved > 0 && onSaved) {
        onSaved();
    }
    return true;
}

SqliteStore::SaveResult SqliteStore::saveOnce() {
    bool reopened = false;
    while (true) {
        if (connection_ == nullptr) {
            if (SaveResult failure = reconnect(); failure.rc != SQLITE_OK) {
                return failure;
            }
            reopened = true;
        }
        SaveResult result = saveEach();
        // The file was deleted or replaced under us, so writes to it would go nowhere: open the
        // path afresh, once per save; a file that keeps going away is a failure like any other.
        if (result.rc == SQLITE_READONLY_DBMOVED) {
            connection_.reset();
            if (!reopened) {
                log_->write(
                    "Store file " + quoted(path_) +
                    " was removed or replaced while the game ran; writing it again from memory");
                continue;
            }
        }
        return result;
    }
}

SqliteStore::SaveResult SqliteStore::saveEach() {
    sqlite3* db = connection_->db.get();
    sqlite3_stmt* upsert = connection_->upsert.get();
    auto failure = [&](int rc, const std::string& key) {
        SaveResult result{rc, key, sqlite::oneLine(sqlite3_errmsg(db)), sqlite::isNoSpace(rc, db)};
        if (sqlite3_get_autocommit(db) == 0) {
            sqlite::run(db, "ROLLBACK");
        }
        return result;
    };
    // With a write-ahead log SQLite goes on writing to a deleted file without a word; ask it
    // whether the path still names the file it has open.
    int moved = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
        moved != 0) {
        return {SQLITE_READONLY_DBMOVED, *unsaved_.begin(), "the file was removed or replaced"};
    }
    // Values kept back by a failure go in one transaction: all or none, and one commit's worth
    // of room in the log.
    const bool batch = unsaved_.size() > 1;
    if (batch) {
        if (const int rc = sqlite::run(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) {
            return failure(rc, *unsaved_.begin());
        }
    }
    for (const std::string& key : unsaved_) {
        sqlite::bindValue(upsert, key, *values_.find(key));
        const int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        if (rc != SQLITE_DONE) {
            return failure(rc, key);
        }
    }
    if (batch) {
        if (const int rc = sqlite::run(db, "COMMIT"); rc != SQLITE_OK) {
            return failure(rc, *unsaved_.begin());
        }
    }
    SaveResult saved;
    saved.saved = unsaved_.size();
    unsaved_.clear();
    return saved;
}

// Opens the path again after the file went away or could not be written at all. The file found
// there may hold none of what the game has, so every value in memory is written to it again.
SqliteStore::SaveResult SqliteStore::reconnect() {
    Attempt attempt = openFile(path_, *log_);
    const std::string key = unsaved_.empty() ? std::string() : *unsaved_.begin();
    if (attempt.fault != Fault::none || attempt.connection == nullptr) {
        return {attempt.rc != SQLITE_OK ? attempt.rc : SQLITE_CANTOPEN, key, attempt.reason,
                attempt.noSpace};
    }
    connection_ = std::move(attempt.connection);
    for (std::string& each : values_.keys()) {
        unsaved_.insert(std::move(each));
    }
    return {};
}

void SqliteStore::reportFailure(std::string_view key, std::string_view reason, bool noSpace) {
    noSpace_ = noSpace;
    lastFailure_ = sqlite::oneLine(std::string(reason));
    if (failing_) {
        return;
    }
    failing_ = true;
    if (key.empty()) {
        log_->write("Could not write to the store file " + quoted(path_) + " (" + lastFailure_ +
                    "); keeping every change in memory and trying again");
    } else {
        log_->write("Could not save \"" + std::string(key) + "\" to the store file " +
                    quoted(path_) + " (" + lastFailure_ +
                    "); keeping it in memory and trying again");
    }
}

}  // namespace ch
