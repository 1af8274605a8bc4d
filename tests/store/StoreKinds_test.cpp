/*
 * Runs one set of tests about value kinds against both the memory store and the SQLite file store.
 * SetUp calls reopen() for the first store; most tests write through store() and then call
 * reopen() again before reading. For the file store those reads come from a new connection to
 * store.db, while the memory store is simply the same object, so one expectation serves both.
 * Floats that must match exactly are compared by their bits, because == cannot tell 0.0f from
 * -0.0f and never holds for a NaN.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/store/MemoryStore.h"
#include "engine/store/SqliteStore.h"
#include "store/StoreTestSupport.h"

namespace ch::test {
namespace {

// The kind rules hold for both stores alike; the file store is also checked after a reopen.
struct StoreUnderTest {
    const char* name;
    bool onDisk;
};

class StoreKinds : public ::testing::TestWithParam<StoreUnderTest> {
  protected:
    void SetUp() override { reopen(); }

    // A store with what was written so far: the same object in memory, a new one from the file.
    Store& reopen() {
        if (!GetParam().onDisk) {
            // Made once only: a second MemoryStore would start without the values written so far.
            if (store_ == nullptr) {
                store_ = std::make_unique<MemoryStore>();
            }
            return *store_;
        }
        // Closes the old store before the file is opened again. The assignment alone would open
        // the new one while the old one still held the file.
        store_.reset();
        store_ = openStore(dir_ / "store.db", log_);
        if (store_ == nullptr) {
            // The function returns a reference, so it has no way to report a null store; the
            // exception ends the test before anything dereferences it.
            throw std::runtime_error("store did not open");
        }
        return *store_;
    }
    // Valid once SetUp has run. With the file store, a reference taken earlier dangles after
    // reopen().
    Store& store() { return *store_; }

    // Members are destroyed in reverse order, so the store closes before the log it was given and
    // the folder holding its file go away.
    StoreDir dir_;
    CapturingLog log_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreKinds, MissingKeysReadAsTheirKindsDefault) {
    EXPECT_EQ(store().getInt("CurrentBall"), 0);
    EXPECT_EQ(bitsOf(store().getFloat("CurrentMoney")), bitsOf(0.0f));
    EXPECT_EQ(store().getString("UserName"), "");
    EXPECT_TRUE(store().entries().empty());
}

TEST_P(StoreKinds, ReadingAsAnotherKindGivesTheDefault) {
    store().setInt("i", 7);
    store().setFloat("f", 2.5f);
    // Text that looks like a number: getInt must still give 0 here, not 5.
    store().setString("s", "5");
    // The first pass reads the store that took the writes, the second reads after a reopen.
    for (int pass = 0; pass < 2; ++pass) {
        Store& s = pass == 0 ? store() : reopen();
        EXPECT_EQ(bitsOf(s.getFloat("i")), bitsOf(0.0f));
        EXPECT_EQ(s.getString("i"), "");
        EXPECT_EQ(s.getInt("f"), 0);
        EXPECT_EQ(s.getString("f"), "");
        EXPECT_EQ(s.getInt("s"), 0);
        EXPECT_EQ(bitsOf(s.getFloat("s")), bitsOf(0.0f));
        EXPECT_EQ(s.getInt("i"), 7);
    }
}

TEST_P(StoreKinds, WritingAnotherKindReplacesValueAndKind) {
    store().setFloat("k", 1.5f);
    store().setInt("k", 3);
    Store& s = reopen();
    EXPECT_EQ(s.getInt("k"), 3);
    EXPECT_EQ(bitsOf(s.getFloat("k")), bitsOf(0.0f));
    // The int took the float's place; an entry per kind under the same name would make this 2.
    ASSERT_EQ(s.entries().size(), 1u);
}

TEST_P(StoreKinds, ValuesComeBackExactly) {
    // A quiet NaN with extra bits set, so a store that swaps any NaN for the usual 0x7fc00000 is
    // caught.
    const std::uint32_t nanWithPayload = 0x7fc12345u;
    const float floats[] = {0.1f,
                            3.999998f,
                            1e9f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(nanWithPayload)};
    const std::int32_t ints[] = {0, -1, 57, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    const std::string strings[] = {"", "Çağrı Öğüt, İstanbul, Şişli; ığüşöç İĞÜŞÖÇ", ",,a,,",
                                   std::string(100000, 'x')};
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        store().setFloat("f" + std::to_string(i), floats[i]);
    }
    // -0 equals 0 as a number but not as bits: it must not be taken for an unchanged value.
    store().setFloat("zero", 0.0f);
    store().setFloat("zero", -0.0f);
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        store().setInt("i" + std::to_string(i), ints[i]);
    }
    for (std::size_t i = 0; i < std::size(strings); ++i) {
        store().setString("s" + std::to_string(i), strings[i]);
    }
    Store& s = reopen();
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        EXPECT_EQ(bitsOf(s.getFloat("f" + std::to_string(i))), bitsOf(floats[i])) << i;
    }
    // Holds only if the second write was kept: -0.0f is 0x80000000 in bits, while 0.0f is all
    // zeros.
    EXPECT_EQ(bitsOf(s.getFloat("zero")), bitsOf(-0.0f));
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        EXPECT_EQ(s.getInt("i" + std::to_string(i)), ints[i]) << i;
    }
    for (std::size_t i = 0; i < std::size(strings); ++i) {
        EXPECT_EQ(s.getString("s" + std::to_string(i)), strings[i]) << i;
    }
}

TEST_P(StoreKinds, EntriesListEveryKeySortedWithItsValue) {
    store().setInt("b", 2);
    store().setString("C", "c");
    store().setFloat("a", 0.5f);
    store().setInt("aa", 1);
    store().setInt("b", 3);
    // The order is by character code, not by alphabet or by time of writing: "C" (0x43) comes
    // before "a" (0x61), and "a" before the longer "aa". "b" was written twice but is listed once,
    // with the later 3.
    const auto entries = reopen().entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].key, "C");
    EXPECT_EQ(entries[0].value, Store::Value(std::string("c")));
    EXPECT_EQ(entries[1].key, "a");
    EXPECT_EQ(entries[1].value, Store::Value(0.5f));
    EXPECT_EQ(entries[2].key, "aa");
    EXPECT_EQ(entries[2].value, Store::Value(std::int32_t{1}));
    EXPECT_EQ(entries[3].key, "b");
    EXPECT_EQ(entries[3].value, Store::Value(std::int32_t{3}));
}

// The name given to each store ends the test's full name, as in
// BothStores/StoreKinds.ValuesComeBackExactly/Sqlite, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothStores, StoreKinds,
                         ::testing::Values(StoreUnderTest{"Memory", false},
                                           StoreUnderTest{"Sqlite", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ch::test
