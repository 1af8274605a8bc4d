// Text: UTF-8 decoding, the faces' Turkish letters, line breaking.
#include <gtest/gtest.h>

#include "engine/ui/FontAtlas.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

namespace ch {
namespace {

TEST(Utf8, DecodesEveryTurkishLetter) {
    EXPECT_EQ(utf8::decode("çğıİöşüÇĞÖŞÜ"), std::u32string({0xE7, 0x11F, 0x131, 0x130, 0xF6, 0x15F,
                                                            0xFC, 0xC7, 0x11E, 0xD6, 0x15E, 0xDC}));
    EXPECT_EQ(utf8::decode("SKOR: 12"), U"SKOR: 12");
    EXPECT_EQ(utf8::decode("\u25BC\U0001F600"), std::u32string({0x25BC, 0x1F600}));
}

TEST(Utf8, MarksMalformedBytesAndGoesOn) {
    const char32_t R = utf8::kReplacement;
    struct Case {
        std::string in;
        std::u32string out;
    };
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
            EXPECT_TRUE(atlas.hasGlyph(face, c)) << static_cast<int>(c);
            const FontAtlas::Glyph& g = atlas.glyph(face, c);
            EXPECT_TRUE(g.visible);
            EXPECT_GT(g.advance, 0.2f);
            EXPECT_GT(g.top, g.bottom);
        }
    }
    // Dotted capital İ is taller than dotless ı, and ğ reaches below the baseline.
    const auto& dottedI = atlas.glyph(FontAtlas::Face::Regular, U'\u0130');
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
    EXPECT_FALSE(atlas.load("/nonexistent", error));
    EXPECT_NE(error.find("DejaVuSans"), std::string::npos);
    EXPECT_FALSE(atlas.glyph(FontAtlas::Face::Regular, U'a').visible);
}

std::vector<std::u32string> texts(const std::vector<text::Line>& lines) {
    std::vector<std::u32string> out;
    for (const auto& l : lines) {
        out.push_back(l.text);
    }
    return out;
}

TEST(TextLayout, BreaksAtNewlinesAndBetweenWords) {
    const text::Advance one = [](char32_t) { return 1.0f; };
    struct Case {
        std::u32string in;
        float width;
        bool wrap;
        std::vector<std::u32string> lines;
    };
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

}  // namespace
}  // namespace ch
