#include "engine/web/IndexedDbStore.h"

#include <emscripten/emscripten.h>

namespace ch {

namespace {
// The page has one store; the browser's sync callbacks find it here. Set while it lives.
IndexedDbStore* livingStore = nullptr;

// Writes the page's file system to IndexedDB, one write at a time: a write asked for while one
// runs is done once that one ends. Also the page's sync on hiding (Module.chSyncSaves).
// clang-format off
EM_JS(void, ch_sync_saves, (), {
    if (!Module.chSyncSaves) {
        const state = {running: false, again: false};
        const done = (err) => {
            let why = 0;
            if (err) {
                const text = String((err && (err.name || err.message)) || err);
                const size = lengthBytesUTF8(text) + 1;
                why = _malloc(size);
                stringToUTF8(text, why, size);
            }
            _ch_store_synced(err ? 0 : 1, why);
            if (why) _free(why);
            if (state.again) {
                state.again = false;
                FS.syncfs(false, done);
            } else {
                state.running = false;
            }
        };
        Module.chSyncSaves = () => {
            if (state.running) {
                state.again = true;
                return;
            }
            state.running = true;
            FS.syncfs(false, done);
        };
    }
    Module.chSyncSaves();
});
// clang-format on
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void ch_store_synced(int ok, const char* why) {
    if (livingStore != nullptr) {
        livingStore->synced(ok != 0, why != nullptr ? why : "");
    }
}

std::unique_ptr<IndexedDbStore> IndexedDbStore::open(const std::filesystem::path& path,
                                                     EngineLog& log, std::string* error) {
    auto file = SqliteStore::open(path, log, error);
    if (!file) {
        return nullptr;
    }
    return std::unique_ptr<IndexedDbStore>(new IndexedDbStore(std::move(file), log));
}

IndexedDbStore::IndexedDbStore(std::unique_ptr<SqliteStore> file, EngineLog& log)
    : file_(std::move(file)), log_(log) {
    livingStore = this;
    // Every time changes reach the file (a write, a retry after a failure, the closing store).
    file_->onSaved = [] { ch_sync_saves(); };
    // Opening may have made the file or moved a damaged one aside.
    sync();
}

IndexedDbStore::~IndexedDbStore() {
    livingStore = nullptr;
    file_.reset();
}

void IndexedDbStore::sync() {
    ch_sync_saves();
}

void IndexedDbStore::synced(bool ok, std::string_view why) {
    if (ok) {
        failing_ = false;
        return;
    }
    if (!failing_) {
        failing_ = true;
        log_.report("Store: the browser did not keep the saves (" + std::string(why) +
                    "); the game goes on, and the next change tries again");
    }
}

}  // namespace ch
