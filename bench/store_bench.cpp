// The store's writes per second (wall time: they wait on the disk), with the file taking them and
// without (the retry path: the disk full, every value kept in memory and tried again), the cost
// of a write that needs the write-ahead log folded first to find room, and the time to open and
// check a store of 10,000 values: a sound one, and damaged ones, the salvage included.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/store/FaultVfs.h"
#include "engine/store/SqliteHandles.h"
#include "engine/store/SqliteStore.h"
#include "platform/Log.h"

namespace ch {
namespace {
namespace fs = std::filesystem;

class QuietLog final : public Log {
  public:
    void write(std::string_view) override {}
};

// A folder of the benchmark's own, removed with everything in it.
class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "ch-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    // Every file but the ones named, so that each opening starts from the same folder.
    void clearBut(const std::vector<std::string>& keep) const {
        for (const auto& entry : fs::directory_iterator(path_)) {
            const std::string name = entry.path().filename().string();
            if (std::find(keep.begin(), keep.end(), name) == keep.end()) {
                fs::remove(entry.path());
            }
        }
    }

  private:
    fs::path path_;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::unique_ptr<SqliteStore> openOrThrow(const fs::path& path, Log& log) {
    std::string error;
    auto store = SqliteStore::open(path, log, &error);
    if (store == nullptr) {
        throw std::runtime_error(error);
    }
    return store;
}

// A store file of `count` values (a third of each kind), closed cleanly.
std::string storeOf(const Scratch& scratch, int count) {
    const fs::path path = scratch / "whole.db";
    QuietLog log;
    openOrThrow(path, log).reset();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, sqlite::kUpsert, -1, &upsert, nullptr);
    for (int i = 0; i < count; ++i) {
        const std::string key = "key" + std::to_string(100000 + i);
        const Store::Value value = i % 3 == 0   ? Store::Value(std::int32_t{i})
                                   : i % 3 == 1 ? Store::Value(static_cast<float>(i) + 0.5f)
                                                : Store::Value("value of " + std::to_string(i));
        sqlite::bindValue(upsert, key, value);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
    }
    sqlite3_finalize(upsert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = readAll(path);
    fs::remove(path);
    return bytes;
}

constexpr std::size_t kPageBytes = 4096;

// The leaf pages of a table or index, in key order.
std::vector<std::size_t> leavesOf(const Scratch& scratch, const std::string& bytes,
                                  const char* name) {
    const fs::path path = scratch / "pages.db";
    writeAll(path, bytes);
    std::vector<std::size_t> pages;
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' "
                       "ORDER BY path",
                       -1, &query, nullptr);
    sqlite3_bind_text(query, 1, name, -1, SQLITE_STATIC);
    while (sqlite3_step(query) == SQLITE_ROW) {
        pages.push_back(static_cast<std::size_t>(sqlite3_column_int64(query, 0)));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    fs::remove(path);
    if (pages.empty()) {
        throw std::runtime_error(std::string("no leaf pages of ") + name);
    }
    return pages;
}

void BM_StoreWrite_FileTakesIt(benchmark::State& state) {
    Scratch scratch;
    QuietLog log;
    auto store = openOrThrow(scratch / "store.db", log);
    float money = 0.0f;
    for (auto _ : state) {
        store->setFloat("CurrentMoney", money += 1.0f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreWrite_FileTakesIt)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The disk full: each write is kept in memory, tried, the log folded, tried again.
void BM_StoreWrite_DiskFull(benchmark::State& state) {
    Scratch scratch;
    QuietLog log;
    test::FaultVfs vfs;
    auto store = openOrThrow(scratch / "store.db", log);
    store->setFloat("CurrentMoney", 1.0f);
    vfs.arm(1, test::FaultVfs::Failure::full, true);
    float money = 1.0f;
    for (auto _ : state) {
        store->setFloat("CurrentMoney", money += 1.0f);
    }
    state.SetItemsProcessed(state.iterations());
    vfs.disarm();
    store->retrySaving();
    if (store->dirty()) {
        state.SkipWithError("the store did not save once the disk took writes");
    }
}
BENCHMARK(BM_StoreWrite_DiskFull)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The engine's try once a second while the disk is full, with the twenty values of a player's
// store waiting.
void BM_StoreRetry_DiskFull(benchmark::State& state) {
    Scratch scratch;
    QuietLog log;
    test::FaultVfs vfs;
    auto store = openOrThrow(scratch / "store.db", log);
    vfs.arm(1, test::FaultVfs::Failure::full, true);
    for (int i = 0; i < 20; ++i) {
        store->setInt("Key" + std::to_string(i), i);
    }
    for (auto _ : state) {
        store->retrySaving();
    }
    vfs.disarm();
}
BENCHMARK(BM_StoreRetry_DiskFull)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A write whose first try finds no room: the log is folded into the file and the write goes
// through on the second try.
void BM_StoreWrite_FoldThenSave(benchmark::State& state) {
    Scratch scratch;
    QuietLog log;
    test::FaultVfs vfs;
    auto store = openOrThrow(scratch / "store.db", log);
    float money = 0.0f;
    for (auto _ : state) {
        vfs.arm(1, test::FaultVfs::Failure::full, false);
        store->setFloat("CurrentMoney", money += 1.0f);
    }
    state.SetItemsProcessed(state.iterations());
    if (store->dirty()) {
        state.SkipWithError("the write was not saved on its second try");
    }
}
BENCHMARK(BM_StoreWrite_FoldThenSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

enum class Damage { none, keyIndexBitFlipped, tableLeafRuined };

// Opening a store of 10,000 values: the check, the load and, for a damaged file, keeping it
// aside and the salvage (the index rebuilt in place, or the values copied into a fresh file).
void BM_OpenAndCheck10000(benchmark::State& state, Damage damage) {
    constexpr int kValues = 10000;
    Scratch scratch;
    std::string bytes = storeOf(scratch, kValues);
    if (damage == Damage::keyIndexBitFlipped) {
        const auto leaves = leavesOf(scratch, bytes, "sqlite_autoindex_store_values_1");
        const std::size_t start = (leaves[leaves.size() / 2] - 1) * kPageBytes;
        const std::size_t at = bytes.find("key1", start);
        bytes[at + 5] = static_cast<char>(bytes[at + 5] ^ 0x01);
    } else if (damage == Damage::tableLeafRuined) {
        const auto leaves = leavesOf(scratch, bytes, "store_values");
        const std::size_t start = (leaves[leaves.size() / 2] - 1) * kPageBytes;
        bytes.replace(start, kPageBytes, std::string(kPageBytes, '\x5a'));
    }
    const fs::path path = scratch / "store.db";
    QuietLog log;
    std::size_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scratch.clearBut({});
        writeAll(path, bytes);
        state.ResumeTiming();
        auto store = openOrThrow(path, log);
        state.PauseTiming();
        read = store->entries().size();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["values"] = static_cast<double>(read);
    if (read == 0 || (damage != Damage::tableLeafRuined && read != kValues)) {
        state.SkipWithError("the store did not hold what it should");
    }
}
BENCHMARK_CAPTURE(BM_OpenAndCheck10000, Sound, Damage::none)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenAndCheck10000, KeyIndexBitFlipped, Damage::keyIndexBitFlipped)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenAndCheck10000, TableLeafRuined, Damage::tableLeafRuined)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace ch
