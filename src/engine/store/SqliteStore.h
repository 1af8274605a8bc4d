#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/MemoryStore.h"
#include "platform/Log.h"
#include "platform/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ch {

/// The store the player gets: one SQLite file that keeps every key from one launch to the next.
///
/// Reads come from a copy in memory, loaded when the file is opened. A write that changes a
/// value goes to the file at once, as its own committed statement, so it survives the process
/// being killed at any later moment; a write of the value a key already holds does not touch the
/// file. Kinds behave as in MemoryStore; floats keep their exact bits.
///
/// A write that fails at run time (disk full, file locked or removed) is reported as one log line,
/// kept in memory so the game goes on, and tried again on every later write until the file takes
/// it; the next failure after that is reported again.
class SqliteStore final : public Store {
    struct OpenKey {};  // lets only open() construct a store

  public:
    /// Opens the store file at path, creating it and its missing parent folders when needed.
    /// A file that is not a sound store (not a database, damaged) is renamed to
    /// "<name>.corrupt-<UTC time>" beside it, reported as one line on log, and a fresh store
    /// starts at path. When the path cannot be read or written (a folder that cannot be
    /// created, a path that is a folder, a read-only or locked file), or it holds another
    /// program's database (tables, but not the store's), it returns nullptr and, when error is
    /// given, a one-line reason in *error; nothing stored is changed then.
    /// log must outlive the store.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& path, Log& log,
                                             std::string* error);

    /// Tries once more to save writes that failed, then closes the file.
    ~SqliteStore() override;

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::int32_t getInt(std::string_view key) const override { return values_.getInt(key); }
    float getFloat(std::string_view key) const override { return values_.getFloat(key); }
    std::string getString(std::string_view key) const override { return values_.getString(key); }
    void setInt(std::string_view key, std::int32_t value) override { write(key, value); }
    void setFloat(std::string_view key, float value) override { write(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        write(key, std::string(value));
    }
    std::vector<Entry> entries() const override { return values_.entries(); }

    const std::filesystem::path& path() const { return path_; }

    /// The open file with its prepared statements (only the store's own code sees inside).
    struct Connection;
    SqliteStore(OpenKey, std::filesystem::path path, Log& log, std::unique_ptr<Connection> file,
                MemoryStore values);

  private:
    void write(std::string_view key, Value value);
    struct SaveFailure {
        int rc = 0;  // SQLITE_OK when everything was saved
        std::string key;
        std::string message;
    };
    void saveUnsaved();
    SaveFailure saveEach();
    bool reconnect();
    void reportFailure(std::string_view key, std::string_view reason);

    std::filesystem::path path_;
    Log* log_;
    MemoryStore values_;
    std::unique_ptr<Connection> connection_;      // null after the file went away, until reopened
    std::set<std::string, std::less<>> unsaved_;  // keys whose value in memory is not in the file
    bool failing_ = false;                        // a failure was reported, no success since
};

}  // namespace ch
