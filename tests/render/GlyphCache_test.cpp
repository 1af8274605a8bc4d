#include "engine/ui/GlyphCache.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/FontAtlas.h"
#include "store/StoreTestSupport.h"

namespace ch {
namespace {

using Face = FontAtlas::Face;
using Status = CacheFile::Status;

// Latin, Turkish and Cyrillic letters, a space, digits and a code point no face has.
const std::u32string kText = U"Column Hop 0123 ğüşıöçİ Ж\U0001F600";

void loadFonts(FontAtlas& atlas) {
    // A failed ASSERT returns from this helper only, so the calling test still runs on.
    std::string error;
    ASSERT_TRUE(atlas.load(CH_DEJAVU_TEST_DIR, error)) << error;
}

// The returned glyphs are dropped: the call is made for its side effect, which puts a missing
// glyph into the atlas.
void makeText(FontAtlas& atlas, const std::u32string& text) {
    for (const char32_t c : text) {
        atlas.glyph(Face::Regular, c);
        atlas.glyph(Face::Bold, c);
    }
}

// Compares with exact equality, since restored values must be the saved ones and not merely close.
// The code point is printed as a number to name the glyph that differs.
void expectSameGlyph(const FontAtlas::Glyph& a, const FontAtlas::Glyph& b, char32_t c) {
    EXPECT_EQ(a.visible, b.visible) << static_cast<int>(c);
    EXPECT_EQ(a.advance, b.advance) << static_cast<int>(c);
    EXPECT_EQ(a.left, b.left) << static_cast<int>(c);
    EXPECT_EQ(a.right, b.right) << static_cast<int>(c);
    EXPECT_EQ(a.top, b.top) << static_cast<int>(c);
    EXPECT_EQ(a.bottom, b.bottom) << static_cast<int>(c);
    EXPECT_EQ(a.u0, b.u0) << static_cast<int>(c);
    EXPECT_EQ(a.v0, b.v0) << static_cast<int>(c);
    EXPECT_EQ(a.u1, b.u1) << static_cast<int>(c);
    EXPECT_EQ(a.v1, b.v1) << static_cast<int>(c);
}

TEST(FontAtlas, RestoredGlyphsAreTheOnesMadeFresh) {
    FontAtlas made;
    loadFonts(made);
    makeText(made, kText);
    FontAtlas restored;
    loadFonts(restored);
    ASSERT_TRUE(restored.restoreGlyphs(made.saveGlyphs()));
    EXPECT_EQ(restored.madeCount(), made.madeCount());
    EXPECT_TRUE(restored.dirty());
    // The next glyph goes where it would have gone without the cache.
    makeText(made, U"Q");
    makeText(restored, U"Q");
    EXPECT_TRUE(restored.pixels() == made.pixels());
    // Both atlases are asked for the same glyphs, so the equal counts after the loop show that the
    // restored one did not have to make extra ones.
    for (const char32_t c : kText + U"Q") {
        for (const Face face : {Face::Regular, Face::Bold}) {
            expectSameGlyph(restored.glyph(face, c), made.glyph(face, c), c);
        }
    }
    EXPECT_EQ(restored.madeCount(), made.madeCount());
}

// A page's start: both faces a font of fewer scripts (DejaVu Serif, of the same package), then
// the whole fonts.
TEST(FontAtlas, FullerFontsKeepTheGlyphsMadeAndFillInTheStandIns) {
    test::StoreDir smaller;
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        std::filesystem::copy_file(std::filesystem::path(CH_DEJAVU_TEST_DIR) / "DejaVuSerif.ttf",
                                   smaller / face);
    }
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.load(smaller.path().string(), error)) << error;
    FontAtlas whole;
    loadFonts(whole);
    char32_t missing = 0;
    for (const char32_t c :
         {U'\u07C0', U'\u0E81', U'\u1401', U'\u1681', U'\u2D30', U'\u05D0', U'\u0627'}) {
        if (!atlas.hasGlyph(Face::Regular, c) && whole.hasGlyph(Face::Regular, c)) {
            missing = c;
            break;
        }
    }
    ASSERT_NE(missing, 0U) << "DejaVu Serif has every letter tried";
    const FontAtlas::Glyph before = atlas.glyph(Face::Regular, U'A');
    const FontAtlas::Glyph stand = atlas.glyph(Face::Regular, missing);
    expectSameGlyph(stand, atlas.glyph(Face::Regular, U'\uFFFD'), missing);
    const std::size_t made = atlas.madeCount();

    EXPECT_FALSE(atlas.openFullerFonts((smaller / "none").string(), error));
    EXPECT_FALSE(error.empty());
    expectSameGlyph(atlas.glyph(Face::Regular, missing), stand, missing);

    ASSERT_TRUE(atlas.openFullerFonts(CH_DEJAVU_TEST_DIR, error)) << error;
    EXPECT_EQ(atlas.cacheKey(), whole.cacheKey());
    expectSameGlyph(atlas.glyph(Face::Regular, U'A'), before, U'A');
    const FontAtlas::Glyph filled = atlas.glyph(Face::Regular, missing);
    EXPECT_TRUE(filled.visible);
    EXPECT_NE(filled.u0, stand.u0);
    EXPECT_EQ(filled.advance, whole.glyph(Face::Regular, missing).advance);
    EXPECT_EQ(atlas.madeCount(), made + 1);
}

TEST(FontAtlas, BytesThatAreNotGlyphsLeaveTheAtlasEmpty) {
    FontAtlas made;
    loadFonts(made);
    makeText(made, kText);
    const std::vector<std::uint8_t> good = made.saveGlyphs();
    // Nothing at all, the first half, one byte too many, and a wrong face number. The extra byte
    // means a restore must use up its input exactly.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
        [&] {
            std::vector<std::uint8_t> b = good;
            b.push_back(0);
            return b;
        }(),
        [&] {
            std::vector<std::uint8_t> b = good;
            b[4] = 7;  // the first glyph's face
            return b;
        }(),
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        FontAtlas atlas;
        loadFonts(atlas);
        EXPECT_FALSE(atlas.restoreGlyphs(bad[i])) << i;
        // The input with one byte too many holds every glyph intact, so a restore that kept what
        // it had read before refusing would leave a count above 0 or inked pixels here.
        EXPECT_EQ(atlas.madeCount(), 0u) << i;
        EXPECT_TRUE(std::all_of(atlas.pixels().begin(), atlas.pixels().end(), [](std::uint8_t p) {
            return p == 0;
        })) << i;
        // And it still makes glyphs as a fresh atlas does.
        makeText(atlas, U"Ab");
        EXPECT_TRUE(atlas.glyph(Face::Regular, U'A').visible) << i;
    }
}

TEST(GlyphCache, TheNextStartFindsTheGlyphsOfTheLast) {
    test::StoreDir dir;
    EngineLog log;
    FontAtlas first;
    loadFonts(first);
    {
        GlyphCache cache(dir.path(), first, log);
        EXPECT_EQ(cache.status(), Status::Missing);
        makeText(first, kText);
        cache.flush();
    }
    FontAtlas second;
    loadFonts(second);
    GlyphCache cache(dir.path(), second, log);
    EXPECT_EQ(cache.status(), Status::Hit);
    EXPECT_EQ(second.madeCount(), first.madeCount());
    EXPECT_TRUE(second.pixels() == first.pixels());
    // The log is shared by both caches, so neither a missing file nor a hit may write a line.
    EXPECT_TRUE(log.lines().empty());
}

TEST(GlyphCache, WritesOnceNoGlyphHasBeenNewForAWhile) {
    test::StoreDir dir;
    EngineLog log;
    FontAtlas atlas;
    loadFonts(atlas);
    GlyphCache cache(dir.path(), atlas, log);
    const std::filesystem::path path = dir / GlyphCache::kFileName;
    cache.frameDone();
    makeText(atlas, U"Play");
    cache.frameDone();  // new glyphs this frame
    // The loop gives one quiet frame fewer than kSettleFrames, so no file may exist yet; the
    // frameDone after the check completes the count and writes it. If the constant were 3, the
    // loop would run twice and the third quiet frame would write.
    for (int i = 1; i < GlyphCache::kSettleFrames; ++i) {
        cache.frameDone();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    cache.frameDone();
    EXPECT_TRUE(std::filesystem::exists(path));
}

// A file with another key is stale and passes silently, while one with the right key and unusable
// glyphs is damaged and logs one line. Either way the atlas starts empty and the next flush
// replaces the file.
TEST(GlyphCache, StaleOrDamagedFilesAreMadeAgain) {
    for (const bool stale : {true, false}) {
        test::StoreDir dir;
        const std::filesystem::path path = dir / GlyphCache::kFileName;
        FontAtlas made;
        loadFonts(made);
        makeText(made, kText);
        std::string error;
        if (stale) {
            ASSERT_TRUE(CacheFile(path, made.cacheKey() + 1).write(made.saveGlyphs(), error));
        } else {
            // Whole as a file, but its glyphs cut off in the middle.
            const std::vector<std::uint8_t> bytes = made.saveGlyphs();
            ASSERT_TRUE(
                CacheFile(path, made.cacheKey()).write({bytes.data(), bytes.size() - 10}, error));
        }
        EngineLog log;
        FontAtlas atlas;
        loadFonts(atlas);
        GlyphCache cache(dir.path(), atlas, log);
        EXPECT_EQ(cache.status(), stale ? Status::Stale : Status::Damaged);
        EXPECT_EQ(atlas.madeCount(), 0u);
        EXPECT_EQ(log.lines().size(), stale ? 0u : 1u);
        makeText(atlas, U"A");
        cache.flush();
        FontAtlas next;
        loadFonts(next);
        // The cache is a temporary that ends with this statement; the glyphs it restored stay in
        // the atlas, where the next line counts them.
        EXPECT_EQ(GlyphCache(dir.path(), next, log).status(), Status::Hit);
        EXPECT_EQ(next.madeCount(), atlas.madeCount());
    }
}

TEST(GlyphCache, AnUnwritableFolderIsOneLineAndTextStillShows) {
    test::StoreDir dir;
    // A plain file stands where a parent folder is needed, so the cache folder cannot be created,
    // whatever rights the test runs with.
    std::ofstream(dir / "plain") << "x";
    EngineLog log;
    FontAtlas atlas;
    loadFonts(atlas);
    GlyphCache cache(dir / "plain" / "columnhop", atlas, log);
    makeText(atlas, U"Play");
    cache.flush();
    // New glyphs give the second flush something to save, so the single log line shows that a
    // repeated failure is not reported again.
    makeText(atlas, U"Again");
    cache.flush();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(atlas.glyph(Face::Regular, U'P').visible);
}

}  // namespace
}  // namespace ch
