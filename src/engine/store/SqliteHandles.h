#pragma once

#include <sqlite3.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/Store.h"

// The SQLite handles and small helpers that the store's opening, its salvage and its writes share.
namespace ch::sqlite {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The store's one table: the key, its kind (0 integer, 1 float, 2 string) and the value. A float
// is kept as the integer of its bit pattern, so every float comes back with the very same bits
// (a REAL column would turn NaN into NULL).
inline constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS store_values ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL CHECK (kind BETWEEN 0 AND 2), "
    "value NOT NULL)";
inline constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO store_values (key, kind, value) VALUES (?1, ?2, ?3)";

// How long a statement waits for another program's lock on the file before it gives up, in
// milliseconds. Writes run on the game's main thread, so a locked file costs a few frames at most.
inline constexpr int kBusyTimeoutMs = 100;

// Opens a connection with the store's settings: extended result codes, the lock wait above and,
// when exclusive, locking mode EXCLUSIVE before the file is first read (SQLite then keeps the
// write-ahead log's index in memory instead of a shared file beside the store, and holds the
// file's lock until the connection closes).
inline Db open(const std::filesystem::path& path, int flags, bool exclusive, int* rc) {
    sqlite3* raw = nullptr;
    *rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (*rc != SQLITE_OK) {
        return db;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (exclusive) {
        *rc = sqlite3_exec(db.get(), "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    return db;
}

inline Statement prepare(sqlite3* db, const char* sql, int* rc) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

// Runs one statement to its end; firstRow gets the first column of its first row, if any.
inline int run(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
    int rc = SQLITE_OK;
    Statement statement = prepare(db, sql, &rc);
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

// A file whose content SQLite cannot make sense of, as opposed to one it cannot reach.
inline bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The disk (or the account's quota) has no room: SQLite says so for the files it writes itself,
// but reports a side file that cannot grow as a plain I/O error with the system's ENOSPC.
inline bool isNoSpace(int rc, sqlite3* db) {
    if ((rc & 0xff) == SQLITE_FULL) {
        return true;
    }
    const int err = db != nullptr ? sqlite3_system_errno(db) : 0;
    return (rc & 0xff) == SQLITE_IOERR && (err == ENOSPC || err == EDQUOT);
}

// A failure of the disk under the file (no room, a failed read or write), which may pass.
inline bool isDiskFailure(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL;
}

inline std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

inline std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

inline std::filesystem::path withSuffix(const std::filesystem::path& path,
                                        std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

// Binds key, kind and value to the upsert statement; the texts must outlive its next step.
inline void bindValue(sqlite3_stmt* upsert, const std::string& key, const Store::Value& value) {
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
}

// The value of a row whose kind is in column kindColumn and whose value follows it, or nothing
// when the row is not a value the store could have written (what a damaged page may yield).
inline std::optional<Store::Value> rowValue(sqlite3_stmt* row, int kindColumn) {
    const int valueColumn = kindColumn + 1;
    if (sqlite3_column_type(row, kindColumn) != SQLITE_INTEGER) {
        return std::nullopt;
    }
    const sqlite3_int64 kind = sqlite3_column_int64(row, kindColumn);
    const int type = sqlite3_column_type(row, valueColumn);
    if (kind == 0 || kind == 1) {
        const sqlite3_int64 number = sqlite3_column_int64(row, valueColumn);
        if (type != SQLITE_INTEGER || number < INT32_MIN || number > INT32_MAX) {
            return std::nullopt;
        }
        const auto bits = static_cast<std::int32_t>(number);
        return kind == 0 ? Store::Value(bits) : Store::Value(std::bit_cast<float>(bits));
    }
    if (kind == 2 && type == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, valueColumn));
        const int size = sqlite3_column_bytes(row, valueColumn);
        return Store::Value(
            std::string(text != nullptr ? text : "", static_cast<std::size_t>(size)));
    }
    return std::nullopt;
}

inline std::string columnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const int size = sqlite3_column_bytes(row, column);
    return std::string(text != nullptr ? text : "", static_cast<std::size_t>(size));
}

}  // namespace ch::sqlite
