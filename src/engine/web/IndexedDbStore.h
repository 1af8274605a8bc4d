#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/log/EngineLog.h"
#include "engine/store/SqliteStore.h"
#include "platform/Store.h"

namespace ch {

/// The page's store: the SQLite store in a folder of the page's file system that lives in the
/// browser's IndexedDB (IDBFS, mounted and read back by the page before the game starts). SQLite
/// commits each changed value to that folder at once; the folder then goes to IndexedDB each
/// time changes reached the file (SqliteStore::onSaved) and whenever the page is hidden, so a
/// closed tab loses nothing the game had already shown. Writes to IndexedDB run in the background,
/// one at a time; writes asked for meanwhile are done together in the next one.
///
/// A write to IndexedDB that fails (quota full or refused, storage blocked) is one log line; the
/// game plays on from memory, the next write tries again, and the first failure after a success
/// is reported again.
class IndexedDbStore final : public Store {
  public:
    /// Opens the store file at `path` (inside the IndexedDB folder) as SqliteStore::open does.
    static std::unique_ptr<IndexedDbStore> open(const std::filesystem::path& path, EngineLog& log,
                                                std::string* error);
    ~IndexedDbStore() override;
    IndexedDbStore(const IndexedDbStore&) = delete;
    IndexedDbStore& operator=(const IndexedDbStore&) = delete;

    std::int32_t getInt(std::string_view key) const override { return file_->getInt(key); }
    float getFloat(std::string_view key) const override { return file_->getFloat(key); }
    std::string getString(std::string_view key) const override { return file_->getString(key); }
    void setInt(std::string_view key, std::int32_t value) override { file_->setInt(key, value); }
    void setFloat(std::string_view key, float value) override { file_->setFloat(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        file_->setString(key, value);
    }
    std::vector<Entry> entries() const override { return file_->entries(); }

    /// The SQLite store inside (its failed writes are retried by the game's save watch).
    SqliteStore& file() { return *file_; }

    /// For the page's sync: how the last write to IndexedDB went (`why` names the failure).
    void synced(bool ok, std::string_view why);

  private:
    IndexedDbStore(std::unique_ptr<SqliteStore> file, EngineLog& log);
    /// Writes the folder to IndexedDB (in the background).
    void sync();

    std::unique_ptr<SqliteStore> file_;
    EngineLog& log_;
    bool failing_ = false;
};

}  // namespace ch
