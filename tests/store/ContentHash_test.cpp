/*
 * Checks that ContentHash repeats itself for equal input and tells close inputs apart, both for
 * text fed piece by piece and for whole byte buffers. The expectations compare hashes with each
 * other, never with fixed values.
 */
#include "engine/store/ContentHash.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ch {
namespace {

std::uint64_t hashOf(const std::vector<std::string>& pieces) {
    ContentHash h;
    for (const std::string& p : pieces) {
        h.text(p);
    }
    return h.value();
}

TEST(ContentHash, EqualInputsEqualHashes) {
    EXPECT_EQ(hashOf({"column", "hop"}), hashOf({"column", "hop"}));
    const std::vector<std::uint8_t> bytes(1000, 7);
    EXPECT_EQ(ContentHash::of(bytes), ContentHash::of(bytes));
}

TEST(ContentHash, NearInputsDiffer) {
    // "ab" + "c", "a" + "bc" and "abc" join to the same text, so the piece boundaries must count,
    // as must the number of empty pieces and of zero bytes.
    const std::vector<std::vector<std::string>> inputs = {
        {},
        {""},
        {"", ""},
        {"a"},
        {"ab", "c"},
        {"a", "bc"},
        {"abc"},
        {"abcdefgh"},
        {"abcdefgi"},
        {"abcdefgh", "i"},
        {"abcdefghi"},
        {std::string(8, '\0')},
        {std::string(9, '\0')},
        {std::string(40, 'x')},
        {std::string(39, 'x') + 'y'},
        {'y' + std::string(39, 'x')},
    };
    // A set drops duplicates, so one collision leaves it smaller than the inputs.
    std::set<std::uint64_t> seen;
    for (const auto& input : inputs) {
        seen.insert(hashOf(input));
    }
    EXPECT_EQ(seen.size(), inputs.size());
}

TEST(ContentHash, OneFlippedBitAnywhereInMegabytesIsSeen) {
    std::vector<std::uint8_t> bytes(1 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // i * 31 alone repeats every 256 bytes; the shifted term makes byte 256 a 1 where byte 0
        // is 0.
        bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 8));
    }
    const std::uint64_t good = ContentHash::of(bytes);
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{5}, bytes.size() / 2 + 3, bytes.size() - 1}) {
        for (const int bit : {0, 7}) {
            bytes[at] ^= static_cast<std::uint8_t>(1 << bit);
            EXPECT_NE(ContentHash::of(bytes), good) << at << " bit " << bit;
            // The same XOR again restores the byte, so each check differs from the original by one
            // bit.
            bytes[at] ^= static_cast<std::uint8_t>(1 << bit);
        }
    }
    EXPECT_EQ(ContentHash::of(bytes), good);
}

}  // namespace
}  // namespace ch
