#include "engine/store/StoreSalvage.h"

#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/store/SqliteHandles.h"

namespace ch {
namespace fs = std::filesystem;

namespace {

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Removes a database file and whatever side files SQLite may have left beside it.
void removeWithSides(const fs::path& file) {
    for (const char* side : {"", "-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        fs::remove(sqlite::withSuffix(file, side), ignored);
    }
}

bool nonEmptyFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec;
}

// A file cut short (a copy or a write that ran out of room) still states its whole length in
// pages in its header, and SQLite then takes every page as unreadable. With the stated length
// zeroed SQLite measures the file instead, and the pages that are there read again.
void forgetStatedSize(const fs::path& file) {
    constexpr std::streamoff kStatedPagesOffset = 28;  // bytes into the header, 4 bytes long
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    char magic[16] = {};
    if (!io.read(magic, sizeof magic) ||
        std::string_view(magic, sizeof magic) != std::string_view("SQLite format 3", 16)) {
        return;
    }
    io.seekp(kStatedPagesOffset);
    io.write("\0\0\0\0", 4);
}

}  // namespace

StoreSalvage::StoreSalvage(fs::path file, bool exclusive)
    : file_(std::move(file)), exclusive_(exclusive) {}

StoreSalvage::Outcome StoreSalvage::run() {
    Outcome outcome;
    const fs::path aside = freeAsideName();
    if (copyAside(aside)) {
        outcome.aside = aside;
        if (repairInPlace()) {
            outcome.fileReady = true;
            outcome.summary = "repaired it in place";
            return outcome;
        }
        // The copy at the path may be read and written freely.
        forgetStatedSize(file_);
        readValues(file_, false);
    } else {
        // No room for a copy (a full disk): what still reads is read where the file is, without
        // changing it, and the file is renamed aside, which needs no room.
        readValues(file_, true);
        if (!renameAside(aside, outcome.failure)) {
            return outcome;
        }
        outcome.aside = aside;
    }
    const std::size_t count = found_.keys().size();
    const std::string values = std::to_string(count) +
                               (count == 1 ? " value that still reads" : " values that still read");
    if (writeFresh(outcome)) {
        outcome.fileReady = true;
        outcome.summary = count == 0 ? "started a fresh store (nothing in it could be read)"
                                     : "copied the " + values + " into a fresh store";
        return outcome;
    }
    // The path is left free, so that a fresh store can be made there once the disk takes one;
    // the damaged file is kept aside all the same.
    if (copied_) {
        removeWithSides(file_);
    }
    outcome.summary = "keeps the " + values + " in memory until a fresh store can be written (" +
                      outcome.failure + ")";
    outcome.values = std::move(found_);
    return outcome;
}

fs::path StoreSalvage::freeAsideName() const {
    const std::string base = ".corrupt-" + utcStamp();
    fs::path target = sqlite::withSuffix(file_, base);
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(sqlite::withSuffix(target, "-wal"), ec);
         ++n) {
        target = sqlite::withSuffix(file_, base + "-" + std::to_string(n));
    }
    return target;
}

// A copy leaves the file where it is, to be repaired in place.
bool StoreSalvage::copyAside(const fs::path& aside) {
    const fs::path wal = sqlite::withSuffix(file_, "-wal");
    std::error_code ec;
    fs::copy_file(file_, aside, ec);
    if (!ec && nonEmptyFile(wal)) {
        fs::copy_file(wal, sqlite::withSuffix(aside, "-wal"), ec);
    }
    if (ec) {
        removeWithSides(aside);
        return false;
    }
    copied_ = true;
    return true;
}

bool StoreSalvage::renameAside(const fs::path& aside, std::string& failure) {
    std::error_code ec;
    for (std::string_view side : {"", "-wal", "-shm"}) {
        const fs::path from = sqlite::withSuffix(file_, side);
        if (side.empty() || fs::exists(from, ec)) {
            fs::rename(from, sqlite::withSuffix(aside, side), ec);
            if (ec) {
                failure = "cannot keep the damaged file " + sqlite::quoted(from) + " aside (" +
                          ec.message() + ")";
                return false;
            }
        }
    }
    return true;
}

// A damaged key index is rebuilt from the table's rows; the file is then sound again when the
// index was all that was wrong.
bool StoreSalvage::repairInPlace() {
    int rc = SQLITE_OK;
    sqlite::Db db = sqlite::open(file_, SQLITE_OPEN_READWRITE, exclusive_, &rc);
    if (rc != SQLITE_OK || sqlite::run(db.get(), "REINDEX") != SQLITE_OK) {
        return false;
    }
    std::string verdict;
    return sqlite::run(db.get(), "PRAGMA integrity_check", &verdict) == SQLITE_OK &&
           verdict == "ok";
}

// Every row that still reads, by three roads: the table's pages from its first row on and from
// its last row back (a damaged page stops each scan only where it lies), and the key index,
// whose row numbers lead to rows beyond a damaged page on either side. Of two rows of one key
// (a damaged file may show an old one) the later written wins.
void StoreSalvage::readValues(const fs::path& source, bool keepAsItIs) {
    int rc = SQLITE_OK;
    // A file to be kept as it is only gets read: nothing is written by reading it, and closing
    // does not fold its log into it. It is held alone, without the shared index file beside it
    // (for which a full disk may have no room); that needs the file open for writing.
    sqlite::Db db = sqlite::open(source, SQLITE_OPEN_READWRITE, exclusive_ || keepAsItIs, &rc);
    if (rc != SQLITE_OK) {
        return;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keepAsItIs ? 1 : 0, nullptr);

    struct Found {
        sqlite3_int64 rowid;
        Store::Value value;
    };
    std::map<std::string, Found, std::less<>> rows;
    std::set<sqlite3_int64> seen;
    // Columns: rowid, key, kind, value.
    auto take = [&](sqlite3_stmt* row) {
        const sqlite3_int64 rowid = sqlite3_column_int64(row, 0);
        seen.insert(rowid);
        std::optional<Store::Value> value = sqlite::rowValue(row, 2);
        if (sqlite3_column_type(row, 1) != SQLITE_TEXT || !value) {
            return;
        }
        std::string key = sqlite::columnText(row, 1);
        auto it = rows.find(key);
        if (it == rows.end()) {
            rows.emplace(std::move(key), Found{rowid, std::move(*value)});
        } else if (rowid > it->second.rowid) {
            it->second = Found{rowid, std::move(*value)};
        }
    };

    for (const char* sql :
         {"SELECT rowid, key, kind, value FROM store_values NOT INDEXED ORDER BY rowid",
          "SELECT rowid, key, kind, value FROM store_values NOT INDEXED ORDER BY rowid DESC"}) {
        sqlite::Statement scan = sqlite::prepare(db.get(), sql, &rc);
        while (rc == SQLITE_OK && sqlite3_step(scan.get()) == SQLITE_ROW) {
            take(scan.get());
        }
    }

    sqlite::Statement byRowid = sqlite::prepare(
        db.get(), "SELECT rowid, key, kind, value FROM store_values WHERE rowid = ?1", &rc);
    if (rc == SQLITE_OK) {
        for (const char* sql : {"SELECT rowid FROM store_values INDEXED BY "
                                "sqlite_autoindex_store_values_1 ORDER BY key",
                                "SELECT rowid FROM store_values INDEXED BY "
                                "sqlite_autoindex_store_values_1 ORDER BY key DESC"}) {
            std::vector<sqlite3_int64> rowids;
            sqlite::Statement keys = sqlite::prepare(db.get(), sql, &rc);
            while (rc == SQLITE_OK && sqlite3_step(keys.get()) == SQLITE_ROW) {
                rowids.push_back(sqlite3_column_int64(keys.get(), 0));
            }
            for (const sqlite3_int64 rowid : rowids) {
                if (seen.count(rowid) != 0) {
                    continue;
                }
                sqlite3_bind_int64(byRowid.get(), 1, rowid);
                if (sqlite3_step(byRowid.get()) == SQLITE_ROW) {
                    take(byRowid.get());
                } else {
                    seen.insert(rowid);
                }
                sqlite3_reset(byRowid.get());
            }
        }
    }
    for (auto& [key, found] : rows) {
        found_.put(key, std::move(found.value));
    }
}

// The values found go into a new file beside the damaged one, which then takes its place in
// one rename; so the path never holds half a store.
bool StoreSalvage::writeFresh(Outcome& outcome) {
    const fs::path fresh = sqlite::withSuffix(file_, ".salvage");
    removeWithSides(fresh);
    int rc = SQLITE_OK;
    std::string failure;
    {
        sqlite::Db db = sqlite::open(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false, &rc);
        // It will hold the install's leaderboard secret: for the player's account alone.
        std::error_code ignored;
        fs::permissions(fresh, fs::perms::group_all | fs::perms::others_all,
                        fs::perm_options::remove, ignored);
        if (rc == SQLITE_OK) {
            rc = sqlite::run(db.get(), sqlite::kCreateTable);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite::run(db.get(), "BEGIN");
        }
        sqlite::Statement upsert;
        if (rc == SQLITE_OK) {
            upsert = sqlite::prepare(db.get(), sqlite::kUpsert, &rc);
        }
        for (const std::string& key : found_.keys()) {
            if (rc != SQLITE_OK) {
                break;
            }
            sqlite::bindValue(upsert.get(), key, *found_.find(key));
            rc = sqlite3_step(upsert.get());
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            sqlite3_reset(upsert.get());
            sqlite3_clear_bindings(upsert.get());
        }
        if (rc == SQLITE_OK) {
            rc = sqlite::run(db.get(), "COMMIT");
        }
        if (rc != SQLITE_OK) {
            failure = db != nullptr ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
            outcome.noSpace = sqlite::isNoSpace(rc, db.get());
        }
    }
    std::error_code ec;
    if (rc == SQLITE_OK) {
        // The damaged file's write-ahead log (kept aside with it) must not be laid over the
        // fresh file.
        for (const char* side : {"-wal", "-shm"}) {
            fs::remove(sqlite::withSuffix(file_, side), ec);
            if (ec) {
                break;
            }
        }
    }
    if (rc == SQLITE_OK && !ec) {
        fs::rename(fresh, file_, ec);
    }
    if (rc == SQLITE_OK && !ec) {
        return true;
    }
    removeWithSides(fresh);
    outcome.failure = "cannot write a fresh store beside it: " +
                      sqlite::oneLine(rc != SQLITE_OK ? failure : ec.message());
    return false;
}

}  // namespace ch
