// The server's rules of a user name: what it may hold, its normal form and its skeleton.

#include "server/NameRules.h"

#include <gtest/gtest.h>

#include <string>

namespace ch::server {
namespace {

const NameRules& rules() {
    static const NameRules instance;
    return instance;
}

bool valid(const std::string& name) {
    return std::holds_alternative<CheckedName>(rules().check(name));
}

TEST(NameRules, UserNames) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"user123456789", true},
        {"Çağrı Işıl İnönü", true},  // Turkish letters are two bytes each
        {std::string(32, 'a'), true},
        {std::string(33, 'a'), false},
        {std::string(16, '\xC3'), false},  // lead bytes without follow-ups
        {"", false},
        {"a,b", false},
        {"a\nb", false},
        {"tab\there", false},
        {std::string("nul\0x", 5), false},
        {"del\x7F", false},
        {"c1\xC2\x85", false},    // U+0085, a C1 control
        {"over\xC0\xAF", false},  // overlong "/"
        {"surrogate\xED\xA0\x80", false},
        {"cut\xC4", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valid(c.name), c.valid) << '"' << c.name << '"';
    }
}

// Characters that show nothing, or nothing agreed on, would let one row pass for another.
TEST(NameRules, UserNamesThatCouldPassForAnother) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"ali\u202E"
         "ce",
         false},  // right-to-left override
        {"ali\u200B"
         "ce",
         false},  // zero-width space
        {"ali\u200D"
         "ce",
         false},  // zero-width joiner
        {"\u2066"
         "alice",
         false},  // left-to-right isolate
        {"\uFEFF"
         "alice",
         false},                 // byte-order mark
        {"alice\u00AD", false},  // soft hyphen
        {"x\U000E0041", false},  // tag letter
        {"x\uE000", false},      // private use
        {"x\U000F0000", false},  // private use, plane 15
        {"x\u0378", false},      // unassigned
        {"x\uFFFF", false},      // noncharacter
        {"x\U0010FFFF", false},  // the last code point, a noncharacter
        {"a\u2028"
         "b",
         false},  // line separator
        {"ali\u3164"
         "ce",
         false},                // Hangul filler, a letter that draws nothing
        {"\u00A0nbsp", false},  // a blank in front, no-break or not, is refused now
        // What the rules took before still goes.
        {"alice", true},
        {"e\u0301", true},             // a combining accent is a mark, not a format character
        {"\u0639\u0644\u064A", true},  // Arabic
        {"\u6F22\u5B57", true},        // CJK
        {"\U0001F600 smile", true},    // an emoji
        {"\u2764\uFE0F love", true},   // an emoji with its presentation selector
        {"\U00020000", true},          // CJK extension B
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valid(c.name), c.valid) << '"' << c.name << '"';
    }
}

// Names that show nothing, or begin or end with what shows nothing, are refused rather than
// trimmed: " alice" trimmed would be "alice", someone else's.
TEST(NameRules, BlankAndPaddedNamesAreRefused) {
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {"   ", "must show a letter, a digit or a sign"},
        {"\u3164", "shows nothing"},                                // Hangul filler
        {"\u115F", "shows nothing"},                                // Hangul choseong filler
        {"\uFFA0", "shows nothing"},                                // halfwidth Hangul filler
        {"\u2800\u2800", "must show a letter, a digit or a sign"},  // braille blank
        {"\u3000", "must show a letter, a digit or a sign"},        // ideographic space
        {"\u034F\u034F", "must show a letter, a digit or a sign"},  // combining grapheme joiner
        {"alice ", "must not begin or end with a blank"},
        {" alice", "must not begin or end with a blank"},
        {"alice\u00A0", "must not begin or end with a blank"},  // no-break space
        {"alice\u3000", "must not begin or end with a blank"},
        {"\u2003alice", "must not begin or end with a blank"},  // em space
        {"alice\u2800", "must not begin or end with a blank"},
        {std::string(10, 'x') + "\u337B\u337B\u337B\u337B\u337B\u337B\u337B",
         "over 32 bytes in its normal form"},  // each square era name becomes two letters
    };
    for (const auto& c : cases) {
        const auto checked = rules().check(c.name);
        ASSERT_TRUE(std::holds_alternative<std::string_view>(checked)) << '"' << c.name << '"';
        EXPECT_NE(std::get<std::string_view>(checked).find(c.reason), std::string_view::npos)
            << '"' << c.name << "\": " << std::get<std::string_view>(checked);
    }
    EXPECT_TRUE(valid("ali ce"));  // a blank inside is a blank between words
}

// A name is kept in its compatibility form, and names that look alike share a skeleton.
TEST(NameRules, LookalikesShareASkeleton) {
    const auto checked = [](const std::string& name) {
        const auto result = rules().check(name);
        EXPECT_TRUE(std::holds_alternative<CheckedName>(result)) << name;
        return std::holds_alternative<CheckedName>(result) ? std::get<CheckedName>(result)
                                                           : CheckedName{};
    };
    EXPECT_EQ(checked("\uFB01sh").name, "fish");                         // a ligature
    EXPECT_EQ(checked("\uFF41\uFF4C\uFF49\uFF43\uFF45").name, "alice");  // fullwidth letters
    EXPECT_EQ(checked("alice").name, "alice");
    const struct {
        const char* a;
        const char* b;
        bool alike;
    } pairs[] =
        {
            {"alice", "\u0430lice", true},  // a Cyrillic а
            {"alice", "Alice", true},       // case does not tell players apart
            {"alice", "ALICE", true},
            {"alice", "a\u217Cice", true},    // a Roman numeral fifty for the l
            {"alice", "\uFF41lice", true},    // a fullwidth a
            {"paypal", "pa\u0443pal", true},  // a Cyrillic у
            {"user1", "userl", true},
            {"e\u0301", "\u00E9", true},  // the same letter, composed or not
            {"alice", "alicia", false},
            {"alice", "bob", false},
            {"Çağrı", "Cagri", false},
        };
    for (const auto& p : pairs) {
        EXPECT_EQ(checked(p.a).skeleton == checked(p.b).skeleton, p.alike) << p.a << " / " << p.b;
    }
    EXPECT_FALSE(checked("alice").skeleton.empty());
}

}  // namespace
}  // namespace ch::server
