/*
 * Checks the typed store keys both at compile time and at run time. The static assertions ask
 * which value types `write` accepts for a key kind and what `read` returns, without running
 * anything. The first test sends each entry of kAllKeys through those helpers into one MemoryStore
 * and reads it back by name through the store's own getters. The second holds kAllKeys, entry by
 * entry, against a table written out by hand, so a renamed, retyped or reordered key fails here.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/store/MemoryStore.h"
#include "game/progression/StoreKeys.h"
#include "store/StoreTestSupport.h"

namespace ch::test {
namespace {

// Turns "does this call compile" into a bool, so that refused pairs can be asserted; written as a
// plain call, one would break the build.
template <class K, class V>
concept Writable = requires(Store& store, K key, V value) {
    write(store, key, value);
};

static_assert(Writable<IntKey, std::int32_t>);
static_assert(Writable<FloatKey, float>);
static_assert(Writable<StringKey, std::string>);
static_assert(Writable<StringKey, const char*>);
// C++ converts between these number types by itself, so the refusals hold only while `write`
// blocks conversion: an int 7 for a FloatKey must not compile, although 7.0f is exact.
static_assert(!Writable<IntKey, float>);
static_assert(!Writable<IntKey, double>);
static_assert(!Writable<IntKey, bool>);
static_assert(!Writable<FloatKey, int>);
static_assert(!Writable<FloatKey, double>);
static_assert(!Writable<StringKey, int>);
static_assert(std::is_same_v<decltype(read(std::declval<const Store&>(), kCurrentMoney)), float>);
static_assert(std::is_same_v<decltype(read(std::declval<const Store&>(), kUserName)), std::string>);

TEST(StoreKeys, EachKeyIsWrittenAndReadAsItsOwnKindOnly) {
    MemoryStore store;
    std::set<std::string_view> names;
    for (const AnyKey& any : kAllKeys) {
        std::visit(
            [&](auto key) {
                names.insert(key.name);
                using Key = decltype(key);
                // The branch must be chosen at compile time: the visitor is built for each key
                // type, and `write(store, key, 7.5f)` does not compile for an IntKey.
                if constexpr (std::is_same_v<Key, IntKey>) {
                    write(store, key, 7);
                    EXPECT_EQ(read(store, key), 7);
                    EXPECT_EQ(store.getInt(key.name), 7);
                    // A value must not show through as another kind: after 7 is written, the float
                    // getter gives 0.0f, not 7.0f.
                    EXPECT_EQ(store.getFloat(key.name), 0.0f) << key.name;
                } else if constexpr (std::is_same_v<Key, FloatKey>) {
                    write(store, key, 7.5f);
                    EXPECT_EQ(read(store, key), 7.5f);
                    EXPECT_EQ(store.getFloat(key.name), 7.5f);
                    EXPECT_EQ(store.getInt(key.name), 0) << key.name;
                } else {
                    write(store, key, "yedi, sekiz");
                    EXPECT_EQ(read(store, key), "yedi, sekiz");
                    EXPECT_EQ(store.getString(key.name), "yedi, sekiz");
                    EXPECT_EQ(store.getInt(key.name), 0) << key.name;
                }
            },
            any);
    }
    // Two keys sharing a name would collapse in the set and overwrite each other in the store,
    // giving 19 instead of 20.
    EXPECT_EQ(names.size(), kAllKeys.size());
    EXPECT_EQ(store.entries().size(), kAllKeys.size());
}

TEST(StoreKeys, NamesAndKindsMatchTheStoredFile) {
    // The spelling and kind of each key as stored files and tools know them (0 integer,
    // 1 float, 2 string).
    const std::pair<std::string_view, std::size_t> expected[] = {
        {"CurrentMoney", 1},      {"CurrentHighScore", 1},
        {"CurrentBall", 0},       {"CurrentTrail", 0},
        {"CurrentPlatform", 0},   {"TrailCountry", 0},
        {"CurrentSkybox", 0},     {"CurrentJetpack", 0},
        {"CurrentDoubleJump", 0}, {"Currentx2Speed", 0},
        {"UserName", 2},          {"SensAmount", 1},
        {"GraphicS", 2},          {"vSyncS", 2},
        {"antiAliasing", 2},      {"EnabledParticles", 0},
        {"MarketInfo", 0},        {"TokenInfo", 0},
        {"Korvune", 0},           {"score", 0},
    };
    // Stops the test on a length mismatch, before the loop could index past the end of the table.
    ASSERT_EQ(std::size(expected), kAllKeys.size());
    for (std::size_t i = 0; i < kAllKeys.size(); ++i) {
        const std::string_view name = std::visit([](auto key) { return key.name; }, kAllKeys[i]);
        EXPECT_EQ(name, expected[i].first);
        EXPECT_EQ(kAllKeys[i].index(), expected[i].second) << name;
    }
}

}  // namespace
}  // namespace ch::test
