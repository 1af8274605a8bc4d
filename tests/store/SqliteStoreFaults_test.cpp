#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/store/SqliteStore.h"
#include "store/FaultVfs.h"
#include "store/StoreTestSupport.h"

namespace ch::test {
namespace {
namespace fs = std::filesystem;

// One step of a store's life: a write of one value, or the game closing and starting again.
struct Step {
    std::string key;  // empty: close and reopen
    Store::Value value = std::int32_t{0};
};

// A new install's store: the first start's writes, values of every kind, a value long enough to
// spill into overflow pages and then short again, two closes (each folding the write-ahead log
// into the file) and the writes of the runs between them.
std::vector<Step> lifeOfAStore() {
    const Store::Value aLongText = std::string(9000, 'x');
    return {{"UserName", std::string("user123456789")},
            {"InstallKey", std::string(64, 'a')},
            {"CurrentBall", std::int32_t{1}},
            {"CurrentMoney", 10.0f},
            {"Notes", aLongText},
            {"CurrentMoney", 25.0f},
            {},
            {"Notes", std::string("short again")},
            {"CurrentHighScore", 307.0f},
            {"CurrentBall", std::int32_t{4}},
            {"CurrentMoney", 621.0f},
            {"CurrentHighScore", 1334.0f},
            {},
            {"UserName", std::string("Ilgın")},
            {"CurrentMoney", 596.0f}};
}

void write(Store& store, const Step& step) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int32_t>) {
                store.setInt(step.key, v);
            } else if constexpr (std::is_same_v<T, float>) {
                store.setFloat(step.key, v);
            } else {
                store.setString(step.key, v);
            }
        },
        step.value);
}

std::optional<Store::Value> valueOf(const std::vector<Store::Entry>& entries,
                                    const std::string& key) {
    for (const Store::Entry& entry : entries) {
        if (entry.key == key) {
            return entry.value;
        }
    }
    return std::nullopt;
}

struct FaultCase {
    const char* name;
    FaultVfs::Failure failure;
    bool persist;  // from the nth operation on (a disk that stays full), or the nth alone
};

class StoreUnderFaults : public ::testing::TestWithParam<FaultCase> {};

// For every n, the nth write, sync or truncate of the store's life fails. Whatever n is: the
// store always opens, every value whose write was reported done (the store not dirty after it)
// is in the file at the next start, the file never needs salvaging, and once the disk takes
// writes again one retry saves everything the game holds.
TEST_P(StoreUnderFaults, EveryReportedWriteSurvivesAndEverythingIsSavedOnceTheDiskWorks) {
    const std::vector<Step> life = lifeOfAStore();
    bool reachedTheEnd = false;
    long n = 1;
    for (; !reachedTheEnd && n < 1000; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        StoreDir dir;
        const fs::path path = dir / "store.db";
        FaultVfs vfs;
        CapturingLog log;
        // Per key, the values the file may hold: the last one reported done and each written
        // after it (nullopt: not in the file at all).
        std::map<std::string, std::vector<std::optional<Store::Value>>> mayHold;

        vfs.arm(n, GetParam().failure, GetParam().persist);
        std::string error;
        auto store = SqliteStore::open(path, log, &error);
        ASSERT_NE(store, nullptr) << error;
        for (const Step& step : life) {
            if (!step.key.empty()) {
                mayHold.try_emplace(step.key, 1, std::nullopt);
                write(*store, step);
                mayHold[step.key].push_back(step.value);
                if (!store->dirty()) {
                    for (auto& [key, values] : mayHold) {
                        values.erase(values.begin(), values.end() - 1);
                    }
                }
                continue;
            }
            store.reset();
            store = SqliteStore::open(path, log, &error);
            if (store == nullptr && GetParam().persist) {
                // Only a file that cannot be read while the disk fails may be refused: a first
                // commit cut short leaves a journal that must be played back before anything
                // reads the file. The game starts again once the disk works.
                std::error_code ec;
                EXPECT_GT(fs::file_size(dir / "store.db-journal", ec), 0u) << error;
                vfs.disarm();
                store = SqliteStore::open(path, log, &error);
            }
            ASSERT_NE(store, nullptr) << error;
            const auto entries = store->entries();
            for (auto& [key, values] : mayHold) {
                const std::optional<Store::Value> found = valueOf(entries, key);
                EXPECT_NE(std::find(values.begin(), values.end(), found), values.end())
                    << "after a restart, \"" << key << "\" holds a value never reported";
                values = {found};
            }
        }
        reachedTheEnd = !vfs.fired();

        // The disk works again: one retry saves everything the game holds.
        vfs.disarm();
        store->retrySaving();
        EXPECT_FALSE(store->dirty());
        EXPECT_EQ(store->saving(), SqliteStore::Saving::ok);
        const auto held = store->entries();
        store.reset();
        for (const std::string& line : log.lines) {
            EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
        }

        EXPECT_EQ(OtherConnection(path).first("PRAGMA integrity_check"), "ok");
        CapturingLog later;
        auto reopened = SqliteStore::open(path, later, &error);
        ASSERT_NE(reopened, nullptr) << error;
        EXPECT_TRUE(later.lines.empty()) << later.lines.front();
        const auto entries = reopened->entries();
        ASSERT_EQ(entries.size(), held.size());
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(entries[i].key, held[i].key);
            EXPECT_EQ(entries[i].value, held[i].value) << held[i].key;
        }
        if (HasFatalFailure() || HasFailure()) {
            break;
        }
    }
    // The sequence was long enough that the last n reached no operation at all.
    EXPECT_TRUE(reachedTheEnd) << "stopped at n = " << n;
    EXPECT_GT(n, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreUnderFaults,
    ::testing::Values(FaultCase{"DiskFullOnce", FaultVfs::Failure::full, false},
                      FaultCase{"DiskFullFromThenOn", FaultVfs::Failure::full, true},
                      FaultCase{"IoErrorOnce", FaultVfs::Failure::ioError, false},
                      FaultCase{"IoErrorFromThenOn", FaultVfs::Failure::ioError, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ch::test
