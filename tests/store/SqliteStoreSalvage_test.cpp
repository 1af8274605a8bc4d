#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/SqliteStore.h"
#include "store/StoreTestSupport.h"

namespace ch::test {
namespace {
namespace fs = std::filesystem;

// SQLite's default page size, which the store keeps, in bytes.
constexpr std::size_t kPageBytes = 4096;

// A file that was a store, damaged, with what it held before the damage.
struct Damaged {
    std::string bytes;
    std::vector<Store::Entry> held;
    std::optional<std::size_t> lost;  // how many values of held cannot come back, when known
};

// A player's store (the game's own keys, the install key and the user name written first), then
// `fillers` values of 200 bytes each, so that the table spans many pages. Closed cleanly, so
// that everything is in the main file.
std::vector<Store::Entry> writePlayersStore(const fs::path& path, int fillers) {
    CapturingLog log;
    auto store = openStore(path, log);
    if (store == nullptr) {
        return {};
    }
    store->setString("InstallKey",
                     "4f1c9a0e7b2d4c3e8a9f0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f708192a3b4");
    store->setString("UserName", "user123456789");
    store->setFloat("CurrentMoney", 621.0f);
    store->setFloat("CurrentHighScore", 1334.0f);
    store->setInt("CurrentBall", 3);
    store->setInt("CurrentTrail", 4);
    store->setInt("TrailCountry", 2);
    store->setString("GraphicS", "High");
    for (int i = 0; i < fillers; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "filler%03d", i % 1000);
        store->setString(name, std::string(200, static_cast<char>('a' + i % 26)));
    }
    return store->entries();
}

// The numbers of the pages of one kind ("leaf", "internal") of a table or index, in key order.
std::vector<std::size_t> pagesOf(const fs::path& path, const char* name, const char* kind) {
    std::vector<std::size_t> pages;
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 "
                                 "ORDER BY path",
                                 -1, &query, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_bind_text(query, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(query, 2, kind, -1, SQLITE_STATIC);
    while (query != nullptr && sqlite3_step(query) == SQLITE_ROW) {
        pages.push_back(static_cast<std::size_t>(sqlite3_column_int64(query, 0)));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return pages;
}

std::size_t pageStart(std::size_t page) {
    return (page - 1) * kPageBytes;
}

// The number of cells (rows, on a table's leaf page) that a b-tree page holds.
std::size_t cellsOn(const std::string& bytes, std::size_t page) {
    const std::size_t header = pageStart(page) + (page == 1 ? 100 : 0);
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[header + 3])) << 8 |
           static_cast<unsigned char>(bytes[header + 4]);
}

// One bit of one byte in the key index: the entry of "UserName" no longer matches its row
// ("row 2 missing from index"), while every row still reads.
Damaged keyIndexBitFlipped(const StoreDir& dir) {
    const fs::path path = dir / "whole.db";
    Damaged damaged{.bytes = {}, .held = writePlayersStore(path, 0), .lost = 0};
    const auto pages = pagesOf(path, "sqlite_autoindex_store_values_1", "leaf");
    damaged.bytes = readFile(path);
    EXPECT_EQ(pages.size(), 1u);
    if (pages.empty()) {
        return damaged;
    }
    const std::size_t at = damaged.bytes.find("UserName", pageStart(pages[0]));
    EXPECT_LT(at, pageStart(pages[0]) + kPageBytes);
    damaged.bytes[at + 7] = static_cast<char>(damaged.bytes[at + 7] ^ 0x01);
    return damaged;
}

// Leaf pages of the table overwritten (at the given fractions of its length), and with
// ruinIndex every page of the key index as well: exactly their rows are lost. Rows beyond the
// ruined pages read from the table's other end; rows between two ruined pages are found only
// through the key index.
Damaged tableLeavesRuined(const StoreDir& dir, std::vector<double> at, bool ruinIndex) {
    const fs::path path = dir / "whole.db";
    Damaged damaged{.bytes = {}, .held = writePlayersStore(path, 300), .lost = 0};
    const auto leaves = pagesOf(path, "store_values", "leaf");
    std::vector<std::size_t> ruined;
    for (const double fraction : at) {
        ruined.push_back(leaves.at(static_cast<std::size_t>(fraction * leaves.size())));
    }
    if (ruinIndex) {
        for (const char* kind : {"leaf", "internal"}) {
            for (std::size_t page : pagesOf(path, "sqlite_autoindex_store_values_1", kind)) {
                ruined.push_back(page);
            }
        }
    }
    damaged.bytes = readFile(path);
    EXPECT_GE(leaves.size(), 8u);
    for (std::size_t page : ruined) {
        if (std::find(leaves.begin(), leaves.end(), page) != leaves.end()) {
            *damaged.lost += cellsOn(damaged.bytes, page);
        }
        damaged.bytes.replace(pageStart(page), kPageBytes, std::string(kPageBytes, '\x5a'));
    }
    return damaged;
}

// A real store file of many pages, cut to its first half: what is in that half comes back.
Damaged truncated(const StoreDir& dir) {
    const fs::path path = dir / "whole.db";
    Damaged damaged{.bytes = {}, .held = writePlayersStore(path, 300), .lost = std::nullopt};
    const std::string whole = readFile(path);
    EXPECT_GT(whole.size(), 40000u);
    damaged.bytes = whole.substr(0, whole.size() / 2);
    return damaged;
}

Damaged text(const StoreDir&) {
    Damaged damaged{.bytes = {}, .held = {}, .lost = 0};
    while (damaged.bytes.size() < 5000) {
        damaged.bytes += "not a database, only some text\n";
    }
    return damaged;
}

Damaged headerOverGarbage(const StoreDir&) {
    Damaged damaged{.bytes = std::string("SQLite format 3", 16), .held = {}, .lost = 0};
    for (int i = 0; damaged.bytes.size() < 8192; ++i) {
        damaged.bytes.push_back(static_cast<char>(i * 37 + 11));
    }
    return damaged;
}

struct DamagedCase {
    const char* name;
    std::function<Damaged(const StoreDir&)> make;
    const char* outcome;  // what the log line says was done
};

class DamagedStoreFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedStoreFile, IsKeptAsideAndEveryValueThatStillReadsIsSaved) {
    StoreDir dir;
    const fs::path path = dir / "store.db";
    const Damaged damaged = GetParam().make(dir);
    writeFile(path, damaged.bytes);

    CapturingLog log;
    std::vector<Store::Entry> back;
    {
        auto store = openStore(path, log);
        ASSERT_NE(store, nullptr);
        back = store->entries();
        EXPECT_FALSE(store->dirty());
        store->setInt("WrittenAfter", 2);
    }
    // Nothing comes back changed, and only what cannot be read is missing.
    std::map<std::string, Store::Value> held;
    for (const Store::Entry& entry : damaged.held) {
        held.emplace(entry.key, entry.value);
    }
    for (const Store::Entry& entry : back) {
        ASSERT_EQ(held.count(entry.key), 1u) << entry.key;
        EXPECT_EQ(held.at(entry.key), entry.value) << entry.key;
    }
    if (damaged.lost) {
        EXPECT_EQ(back.size(), held.size() - *damaged.lost);
    } else {
        EXPECT_GT(back.size(), 0u);
        EXPECT_LT(back.size(), held.size());
    }
    if (!held.empty()) {
        const auto has = [&](const char* key) {
            return std::any_of(back.begin(), back.end(),
                               [&](const Store::Entry& e) { return e.key == key; });
        };
        EXPECT_TRUE(has("InstallKey"));
        EXPECT_TRUE(has("UserName"));
    }

    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& line = log.lines[0];
    EXPECT_NE(line.find(path.string()), std::string::npos) << line;
    EXPECT_NE(line.find("damaged"), std::string::npos) << line;
    EXPECT_NE(line.find(GetParam().outcome), std::string::npos) << line;
    const auto aside = filesStartingWith(dir.path(), "store.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), damaged.bytes);
    EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;

    // What was saved is a sound store, which opens without a word.
    EXPECT_EQ(OtherConnection(path).first("PRAGMA integrity_check"), "ok");
    CapturingLog later;
    auto store = openStore(path, later);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(later.lines.empty()) << later.lines.front();
    EXPECT_EQ(store->entries().size(), back.size() + 1);
    EXPECT_EQ(store->getInt("WrittenAfter"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStoreFile,
    ::testing::Values(
        DamagedCase{"KeyIndexBitFlipped", keyIndexBitFlipped, "repaired it in place"},
        DamagedCase{"TableLeafRuined",
                    [](const StoreDir& dir) { return tableLeavesRuined(dir, {0.5}, false); },
                    "into a fresh store"},
        DamagedCase{"TwoTableLeavesRuined",
                    [](const StoreDir& dir) {
                        return tableLeavesRuined(dir, {0.25, 0.75}, false);
                    },
                    "into a fresh store"},
        DamagedCase{"TableLeafAndKeyIndexRuined",
                    [](const StoreDir& dir) { return tableLeavesRuined(dir, {0.5}, true); },
                    "into a fresh store"},
        DamagedCase{"TruncatedDatabase", truncated, "into a fresh store"},
        DamagedCase{"Text", text, "nothing in it could be read"},
        DamagedCase{"HeaderOverGarbage", headerOverGarbage, "nothing in it could be read"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ch::test
