#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/MemoryStore.h"
#include "platform/Log.h"
#include "platform/Store.h"

namespace ch {

/// The store the player gets: one SQLite file that keeps every key from one launch to the next.
///
/// Reads come from a copy in memory, loaded when the file is opened. A write that changes a
/// value goes to the file at once, as its own committed statement, so it survives the process
/// being killed at any later moment; a write of the value a key already holds does not touch the
/// file. Kinds behave as in MemoryStore; floats keep their exact bits.
///
/// A write the file does not take (the disk is full, an I/O error, the file locked or removed)
/// loses nothing: the value stays in memory, the store is dirty, and every later write, every
/// retrySaving() (the engine calls it on later frames) and the closing store try again, each
/// first folding the write-ahead log into the file when the disk is full (the log is often what
/// fills it). One log line says when writing stops and one when it resumes.
class SqliteStore final : public Store {
    struct OpenKey {};  // lets only open() construct a store

  public:
    /// Opens the store file at path, creating it and its missing parent folders when needed.
    ///
    /// A file that fails its check is saved first: it is kept beside the path as
    /// "<name>.corrupt-<UTC time>", repaired in place where SQLite can (its key index rebuilt),
    /// else every value that still reads is copied into a fresh store at path; one log line
    /// says what was done. A readable store on a full disk opens (without SQLite's shared index
    /// file beside it when there is no room for one) and saves once the disk takes writes again.
    ///
    /// When the path cannot be read or written (a folder that cannot be created, a path that is
    /// a folder, a read-only or locked file, a failing read), or it holds another program's
    /// database (tables, but not the store's), it returns nullptr and, when error is given, a
    /// one-line reason in *error; nothing stored is changed then. log must outlive the store.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& path, Log& log,
                                             std::string* error);

    /// Folds the write-ahead log into the file and tries once more to save writes that failed
    /// (one log line tells of any it still could not save), then closes the file.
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

    /// Some value in memory is not in the file yet (or the file cannot be written at all).
    /// After a write, false means that write and every earlier one have reached the file.
    bool dirty() const { return !unsaved_.empty() || connection_ == nullptr; }

    /// Whether writes reach the file: ok, or paused since a failure (for lack of room on the
    /// disk, or for another reason) until a save succeeds again.
    enum class Saving { ok, paused, pausedDiskFull };
    Saving saving() const;

    /// Tries once to save what is dirty. Never waits for another program's lock on the file:
    /// it is meant to be called again on a later frame.
    void retrySaving();

    /// Called on the game's thread each time changed values have reached the file (a write, a
    /// retry, the closing store): the moment to copy the file elsewhere, e.g. a browser's
    /// storage.
    std::function<void()> onSaved;

    /// The open file with its prepared statements (only the store's own code sees inside).
    struct Connection;
    SqliteStore(OpenKey, std::filesystem::path path, Log& log, std::unique_ptr<Connection> file,
                MemoryStore values);

  private:
    struct SaveResult {
        int rc = 0;  // SQLITE_OK when everything was saved
        std::string key;
        std::string message;
        bool noSpace = false;
        std::size_t saved = 0;  // values committed
    };
    void write(std::string_view key, Value value);
    bool saveUnsaved();
    SaveResult saveOnce();
    SaveResult saveEach();
    SaveResult reconnect();
    void checkpoint();
    void reportFailure(std::string_view key, std::string_view reason, bool noSpace);

    std::filesystem::path path_;
    Log* log_;
    MemoryStore values_;
    std::unique_ptr<Connection> connection_;      // null while the file takes no writes at all
    std::set<std::string, std::less<>> unsaved_;  // keys whose value in memory is not in the file
    bool failing_ = false;                        // a failure was reported, no success since
    bool noSpace_ = false;                        // the last failure was for lack of room
    std::string lastFailure_;
};

}  // namespace ch
