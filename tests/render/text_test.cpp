// Text: UTF-8 decoding, the faces' Turkish letters, line breaking.
#include <gtest/gtest.h>

#include "engine/ui/FontAtlas.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

namespace ch {
namespace {

TEST(Utf8, DecodesEveryTurkishLetter) {
    // The expected side lists code points as numbers, so a letter typed as a base letter plus a
    // combining mark would fail here: it would decode to two code points instead of one.
    EXPECT_EQ(utf8::decode("çğıİöşüÇĞÖŞÜ"), std::u32string({0xE7, 0x11F, 0x131, 0x130, 0xF6, 0x15F,
                                                            0xFC, 0xC7, 0x11E, 0xD6, 0x15E, 0xDC}));
    EXPECT_EQ(utf8::decode("SKOR: 12"), U"SKOR: 12");
    // These two cover the longer forms: U+25BC takes three bytes in UTF-8 and U+1F600 takes four.
    EXPECT_EQ(utf8::decode("\u25BC\U0001F600"), std::u32string({0x25BC, 0x1F600}));
}

TEST(Utf8, MarksMalformedBytesAndGoesOn) {
    const char32_t R = utf8::kReplacement;
    struct Case {
        std::string in;
        std::u32string out;
    };
    // Each malformed byte yields its own mark, and decoding resumes at the very next byte, so the
    // z after a lone \xC3 survives. \xC0\xAF would otherwise give 0x2F, \xED\xA0\x80 would give
    // 0xD800 and \xF4\x90\x80\x80 would give 0x110000. A character following a \x escape in these
    // literals must not be a hex digit, or it becomes part of the escape.
    const Case cases[] = {
        {"a\x80z", {U'a', R, U'z'}},         // stray continuation byte
        {"a\xC3", {U'a', R}},                // cut off at the end
        {"\xC3z", {R, U'z'}},                // lead byte without its continuation
        {"\xC0\xAF", {R, R}},                // overlong slash
        {"\xED\xA0\x80", {R, R, R}},         // a surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::decode(c.in), c.out);
    }
}

TEST(FontAtlas, BothFacesDrawEveryTurkishLetter) {
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.load(CH_DEJAVU_TEST_DIR, error)) << error;
    for (auto face : {FontAtlas::Face::Regular, FontAtlas::Face::Bold}) {
        for (char32_t c : utf8::decode("çğıİöşüÇĞÖŞÜ")) {
            // A visible glyph alone proves nothing, because a letter the face lacks is drawn as
            // the replacement mark, which is visible too.
            EXPECT_TRUE(atlas.hasGlyph(face, c)) << static_cast<int>(c);
            const FontAtlas::Glyph& g = atlas.glyph(face, c);
            EXPECT_TRUE(g.visible);
            EXPECT_GT(g.advance, 0.2f);
            EXPECT_GT(g.top, g.bottom);
        }
    }
    // Dotted capital İ is taller than dotless ı, and ğ reaches below the baseline.
    const auto& dottedI = atlas.glyph(FontAtlas::Face::Regular, U'\u0130');
    // The reference to İ is still read after this lookup, so glyph() has to leave references it
    // returned earlier valid.
    const auto& dotless = atlas.glyph(FontAtlas::Face::Regular, U'\u0131');
    EXPECT_GT(dottedI.top, dotless.top);
    EXPECT_LT(atlas.glyph(FontAtlas::Face::Regular, U'\u011F').bottom,
              atlas.glyph(FontAtlas::Face::Regular, U'o').bottom);
    // A space has no ink; a letter the face lacks draws as the replacement mark.
    EXPECT_FALSE(atlas.glyph(FontAtlas::Face::Regular, U' ').visible);
    EXPECT_TRUE(atlas.glyph(FontAtlas::Face::Regular, U'\U0010FFFD').visible);
    EXPECT_TRUE(atlas.dirty());
}

TEST(FontAtlas, AMissingFontIsReportedNotFatal) {
    FontAtlas atlas;
    std::string error;
    // After a failed load the atlas can still be asked for glyphs; it then answers with an
    // invisible one, as there is no replacement mark to fall back on.
    EXPECT_FALSE(atlas.load("/nonexistent", error));
    EXPECT_NE(error.find("DejaVuSans"), std::string::npos);
    EXPECT_FALSE(atlas.glyph(FontAtlas::Face::Regular, U'a').visible);
}

// Keeps just the text of each line, so a whole result compares with a plain list; widths are
// checked separately.
std::vector<std::u32string> texts(const std::vector<text::Line>& lines) {
    std::vector<std::u32string> out;
    for (const auto& l : lines) {
        out.push_back(l.text);
    }
    return out;
}

TEST(TextLayout, BreaksAtNewlinesAndBetweenWords) {
    // Every character measures 1, so a width is simply a count of characters.
    const auto one = [](char32_t) { return 1.0f; };
    struct Case {
        std::u32string in;
        float width;
        bool wrap;
        std::vector<std::u32string> lines;
    };
    // "Güneş Platform" is 5 + 1 + 8 = 14 wide: it fits in 14 but not in 13, where "Platform ucuz"
    // (8 + 1 + 4 = 13) just fits on the second line. A word wider than the box is split, ten b's
    // in 4 giving 4, 4 and 2. A width of 0 turns wrapping off, leaving newlines as the sole
    // breaks, and blanks at a wrap vanish from both lines.
    const Case cases[] = {
        {U"SKOR: 12", 100, true, {U"SKOR: 12"}},
        {U"iki\nsatır", 100, true, {U"iki", U"satır"}},
        {U"a\n\nb", 100, true, {U"a", U"", U"b"}},
        {U"Güneş Platform ucuz", 14, true, {U"Güneş Platform", U"ucuz"}},
        {U"Güneş Platform ucuz", 13, true, {U"Güneş", U"Platform ucuz"}},
        {U"Güneş Platform ucuz", 10, true, {U"Güneş", U"Platform", U"ucuz"}},
        {U"aaaa bbbbbbbbbb", 4, true, {U"aaaa", U"bbbb", U"bbbb", U"bb"}},
        {U"one two three", 5, false, {U"one two three"}},
        {U"one two\nthree", 0, true, {U"one two", U"three"}},
        {U"ab  cd", 3, true, {U"ab", U"cd"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts(text::breakLines(c.in, one, c.width, c.wrap)), c.lines);
    }
    // Widths leave out trailing spaces; no wrapped line is wider than the box.
    const auto lines = text::breakLines(U"aa bb  cc dd", one, 6, true);
    for (const auto& l : lines) {
        EXPECT_LE(l.width, 6.0f);
    }
    EXPECT_EQ(text::breakLines(U"ab   ", one, 100, true)[0].width, 2.0f);
}

TEST(TextLayout, AnEllipsisCutsWhatIsTooWide) {
    const auto one = [](char32_t) { return 1.0f; };
    struct Case {
        std::u32string in;
        float width;
        std::u32string shown;
    };
    const Case cases[] = {
        {U"ada(57)", 7, U"ada(57)"},   {U"ada(57)", 6, U"ada(5\u2026"},
        {U"ad a(57)", 4, U"ad\u2026"},  // no blank stands before the ellipsis
        {U"ada   ", 4, U"ada   "},      // spaces that spill over are not drawn
        {U"abc", 1, U"\u2026"},        {U"", 5, U""},
    };
    for (const Case& c : cases) {
        const text::Line line = text::fitLine(c.in, one, c.width);
        EXPECT_EQ(line.text, c.shown);
        EXPECT_LE(line.width, c.width);
    }
    // Only what fits is measured, however long the line.
    int measured = 0;
    const auto counting = [&](char32_t) {
        ++measured;
        return 1.0f;
    };
    // Nineteen letters and the ellipsis make 20. Fewer than 30 measurements for 6000 letters means
    // the scan stops soon after the text overflows.
    EXPECT_EQ(text::fitLine(std::u32string(6000, U'W'), counting, 20).text.size(), 20u);
    EXPECT_LT(measured, 30);
    // Each line of a label apart; wrapping comes first.
    EXPECT_EQ(texts(text::breakLines(U"abcdef\nab", one, 4, false, true)),
              (std::vector<std::u32string>{U"abc\u2026", U"ab"}));
    // With wrapping on, the long word is split into pieces that fit, so nothing is left for the
    // ellipsis to cut.
    EXPECT_EQ(texts(text::breakLines(U"abcdef", one, 4, true, true)),
              (std::vector<std::u32string>{U"abcd", U"ef"}));
}

TEST(Utf8, OutsideTextIsMadeSafeToShowAndToLog) {
    struct Case {
        std::string in;
        std::string shown;
        std::string logged;
    };
    // The two functions treat the same bytes differently: printable() drops control characters and
    // puts one U+FFFD for each malformed byte, while escaped() spells both out. \xC2\x85 is
    // well-formed UTF-8 for the control character U+0085, so it is dropped rather than marked, and
    // escaped() writes its two bytes. Backslashes are doubled in the escaped form so that one
    // already in the text can't be mistaken for the start of an escape.
    const Case cases[] = {
        {"Çağrı(57)", "Çağrı(57)", "Çağrı(57)"},
        {"a\nb\tc\r", "abc", "a\\nb\\tc\\r"},
        {"\x1B[31mred\x07", "[31mred", "\\x1B[31mred\\x07"},
        {"del\x7F c1\xC2\x85", "del c1", "del\\x7F c1\\xC2\\x85"},
        {"bad\xFF\xC3(", "bad\uFFFD\uFFFD(", "bad\\xFF\\xC3("},
        {"overlong\xC0\xAF", "overlong\uFFFD\uFFFD", "overlong\\xC0\\xAF"},
        {"surrogate\xED\xA0\x80", "surrogate\uFFFD\uFFFD\uFFFD", "surrogate\\xED\\xA0\\x80"},
        {"back\\slash", "back\\slash", "back\\\\slash"},
        {"\u25BC\U0001F600", "\u25BC\U0001F600", "\u25BC\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8::printable(c.in), c.shown) << c.in;
        EXPECT_EQ(utf8::escaped(c.in), c.logged) << c.in;
        // What is shown is well formed and free of control characters.
        for (char32_t cp : utf8::decode(utf8::printable(c.in))) {
            EXPECT_FALSE(utf8::isControl(cp)) << c.in;
        }
    }
}

}  // namespace
}  // namespace ch
