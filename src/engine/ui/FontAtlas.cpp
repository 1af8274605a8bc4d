/*
 * Turns characters of two font faces into signed distance field pictures, packed into one square
 * single-channel atlas. load() opens the faces and derives the cache key; after that glyph() makes
 * each character on first request, through make() and place(), and answers later requests from
 * glyphs_. made_ keeps the order in which glyphs were made from a face, which lets saveGlyphs()
 * and restoreGlyphs() carry them over to another run with the same packing. place() and
 * clearGlyphs() widen the range of dirty rows, and markClean() empties it.
 */
#include "engine/ui/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unordered_set>
#include <utility>

#include "engine/store/ByteReader.h"
#include "engine/store/ByteWriter.h"
#include "engine/store/ContentHash.h"

namespace ch {

namespace {
// Raised when the layout saveGlyphs() writes changes.
constexpr std::uint64_t kGlyphLayout = 1;

// Opening at the end makes tellg() give the size. A file that does not open and an empty one both
// count as failures.
bool readWhole(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}
}  // namespace

FontAtlas::FontAtlas() : pixels_(static_cast<std::size_t>(kAtlasSize * kAtlasSize), 0) {}

// The faces go before the library, since FT_Done_FreeType also frees faces still open and they
// would be freed twice. fontBytes_ outlives both, as members are destroyed after this body.
FontAtlas::~FontAtlas() {
    for (FT_Face f : faces_) {
        if (f != nullptr) {
            FT_Done_Face(f);
        }
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

// On failure the first face may already be open, while cacheKey_ and the metrics still have their
// earlier values. Faces already open are overwritten without being closed, so openFullerFonts()
// moves them out of the way first.
bool FontAtlas::load(const std::string& directory, std::string& error) {
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        error = "font: FreeType does not start; text will not show";
        return false;
    }
    FT_Int spread = kSpread;
    FT_Property_Set(library_, "sdf", "spread", &spread);
    const char* files[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library_, &major, &minor, &patch);
    // The key covers whatever shapes the saved glyphs: the layout, FreeType's version, the raster
    // settings and the bytes of both fonts. A change in one of them gives another key, so older
    // saved glyphs are not taken for current ones.
    ContentHash key;
    key.text("columnhop glyphs");
    for (const std::uint64_t n :
         {kGlyphLayout, static_cast<std::uint64_t>(major), static_cast<std::uint64_t>(minor),
          static_cast<std::uint64_t>(patch), static_cast<std::uint64_t>(kRasterSize),
          static_cast<std::uint64_t>(kSpread), static_cast<std::uint64_t>(kAtlasSize)}) {
        key.number(n);
    }
    for (int i = 0; i < 2; ++i) {
        const std::string path = directory + "/" + files[i];
        // Read here rather than by FreeType, so the bytes are hashed for the glyph cache's key.
        std::vector<std::uint8_t>& bytes = fontBytes_[i];
        if (!readWhole(path, bytes) ||
            FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                               &faces_[i]) != 0) {
            faces_[i] = nullptr;
            error =
                "font: cannot open " + path + " (install fonts-dejavu-core); text will not show";
            return false;
        }
        FT_Set_Pixel_Sizes(faces_[i], 0, kRasterSize);
        key.bytes(bytes);
    }
    cacheKey_ = key.value();
    const FT_Face f = faces_[0];
    // Font units become ems, so callers scale by the text size alone: a height of 2400 at 2048
    // units per em is about 1.17. The regular face sets the metrics for both.
    const float units = static_cast<float>(f->units_per_EM);
    lineHeight_ = static_cast<float>(f->height) / units;
    ascender_ = static_cast<float>(f->ascender) / units;
    return true;
}

// Swaps in the fonts of another folder, or puts the old ones back if either fails to open. Moving
// a vector keeps its buffer where it is, so the kept faces can go on reading their bytes.
bool FontAtlas::openFullerFonts(const std::string& directory, std::string& error) {
    FT_Face kept[2] = {faces_[0], faces_[1]};
    // FreeType reads the kept faces from these bytes until they are done.
    std::vector<std::uint8_t> keptBytes[2] = {std::move(fontBytes_[0]), std::move(fontBytes_[1])};
    faces_[0] = faces_[1] = nullptr;
    const bool opened = load(directory, error);
    for (int i = 0; i < 2; ++i) {
        // One set of faces is closed in either case: the old one on success, whatever load()
        // managed to open on failure. It is closed before its bytes are replaced below.
        FT_Face& done = opened ? kept[i] : faces_[i];
        if (done != nullptr) {
            FT_Done_Face(done);
        }
        if (!opened) {
            faces_[i] = kept[i];
            fontBytes_[i] = std::move(keptBytes[i]);
        }
    }
    if (!opened) {
        return false;
    }
    const std::unordered_set<std::uint64_t> made(made_.begin(), made_.end());
    std::erase_if(glyphs_, [&made](const auto& entry) { return !made.contains(entry.first); });
    return true;
}

float FontAtlas::valuePerEm() const {
    // 128 of 255 steps cover kSpread pixels.
    return (128.0f / 255.0f) * static_cast<float>(kRasterSize) / static_cast<float>(kSpread);
}

// FreeType answers index 0 for a character the font lacks.
bool FontAtlas::hasGlyph(Face face, char32_t codePoint) const {
    const FT_Face f = faces_[static_cast<int>(face)];
    return f != nullptr && FT_Get_Char_Index(f, codePoint) != 0;
}

void FontAtlas::markClean() {
    dirtyTop_ = dirtyBottom_ = 0;
}

// The face sits above the 32 bits of the code point: face 1 with U+0041 gives 0x100000041.
const FontAtlas::Glyph& FontAtlas::glyph(Face face, char32_t codePoint) {
    const std::uint64_t key = (static_cast<std::uint64_t>(face) << 32) | codePoint;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) {
        return it->second;
    }
    if (faces_[static_cast<int>(face)] != nullptr && codePoint != U'\uFFFD' && codePoint != U'?' &&
        !hasGlyph(face, codePoint)) {
        const Glyph stand = glyph(face, hasGlyph(face, U'\uFFFD') ? U'\uFFFD' : U'?');
        return glyphs_.emplace(key, stand).first->second;
    }
    if (faces_[static_cast<int>(face)] != nullptr) {
        made_.push_back(key);
    }
    return glyphs_.emplace(key, make(face, codePoint)).first->second;
}

FontAtlas::Glyph FontAtlas::make(Face face, char32_t codePoint) {
    Glyph g;
    const FT_Face f = faces_[static_cast<int>(face)];
    if (f == nullptr || FT_Load_Char(f, codePoint, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0) {
        return g;
    }
    const float px = static_cast<float>(kRasterSize);
    // FreeType gives the advance in 1/64 pixel, so 1280 is 20 pixels; dividing by the raster size
    // makes it ems. It is set before the outline is checked, so a space still moves the pen though
    // it has no picture.
    g.advance = static_cast<float>(f->glyph->advance.x) / 64.0f / px;
    if (f->glyph->outline.n_contours <= 0 || FT_Render_Glyph(f->glyph, FT_RENDER_MODE_SDF) != 0) {
        return g;
    }
    const FT_Bitmap& bm = f->glyph->bitmap;
    const int w = static_cast<int>(bm.width);
    const int h = static_cast<int>(bm.rows);
    if (w <= 0 || h <= 0) {
        return g;
    }
    g.left = static_cast<float>(f->glyph->bitmap_left) / px;
    g.top = static_cast<float>(f->glyph->bitmap_top) / px;
    place(g, w, h, bm.buffer, bm.pitch);
    return g;
}

// Needs g.left and g.top already set, as the right and bottom edges are reckoned from them. The
// pixels are copied row by row because pitch, the step between source rows, may differ from w.
void FontAtlas::place(Glyph& g, int w, int h, const std::uint8_t* pixels, int pitch) {
    // Shelf packing, one pixel apart.
    if (shelfX_ + w + 1 > kAtlasSize) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + 1 > kAtlasSize) {
        // Full: the glyph draws as nothing (the renderer says so once).
        full_ = true;
        return;
    }
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(row) * pitch;
        std::copy(
            src, src + w,
            pixels_.begin() + static_cast<std::ptrdiff_t>((shelfY_ + row) * kAtlasSize + shelfX_));
    }
    const float size = static_cast<float>(kAtlasSize);
    const float px = static_cast<float>(kRasterSize);
    g.u0 = static_cast<float>(shelfX_) / size;
    g.v0 = static_cast<float>(shelfY_) / size;
    g.u1 = static_cast<float>(shelfX_ + w) / size;
    g.v1 = static_cast<float>(shelfY_ + h) / size;
    g.right = g.left + static_cast<float>(w) / px;
    g.bottom = g.top - static_cast<float>(h) / px;
    g.visible = true;
    // Rows run from dirtyTop_ up to but not including dirtyBottom_, and equal values mean nothing
    // is dirty. Rows 10 to 40 joined by a glyph on 30 to 55 become 10 to 55.
    if (dirtyBottom_ <= dirtyTop_) {
        dirtyTop_ = shelfY_;
        dirtyBottom_ = shelfY_ + h;
    } else {
        dirtyTop_ = std::min(dirtyTop_, shelfY_);
        dirtyBottom_ = std::max(dirtyBottom_, shelfY_ + h);
    }
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
}

// Atlas positions are not written: restoreGlyphs() places the glyphs again in the order of made_,
// starting from an empty atlas, and so arrives at the same ones.
std::vector<std::uint8_t> FontAtlas::saveGlyphs() const {
    ByteWriter w;
    w.u32(static_cast<std::uint32_t>(made_.size()));
    std::vector<std::uint8_t> picture;
    for (const std::uint64_t key : made_) {
        const Glyph& g = glyphs_.at(key);
        w.u8(static_cast<std::uint8_t>(key >> 32));
        w.u32(static_cast<std::uint32_t>(key));
        w.f32(g.advance);
        w.u8(g.visible ? 1 : 0);
        if (!g.visible) {
            continue;
        }
        const float size = static_cast<float>(kAtlasSize);
        // The texture coordinates are whole pixels divided by the atlas size; rounding gets those
        // pixels back despite float error.
        const int x = static_cast<int>(std::lround(g.u0 * size));
        const int y = static_cast<int>(std::lround(g.v0 * size));
        const int gw = static_cast<int>(std::lround(g.u1 * size)) - x;
        const int gh = static_cast<int>(std::lround(g.v1 * size)) - y;
        w.f32(g.left);
        w.f32(g.top);
        w.i32(gw);
        w.i32(gh);
        picture.clear();
        for (int row = 0; row < gh; ++row) {
            const auto from =
                pixels_.begin() + static_cast<std::ptrdiff_t>((y + row) * kAtlasSize + x);
            picture.insert(picture.end(), from, from + gw);
        }
        w.bytes(picture);
    }
    return w.take();
}

// Works only on an atlas without glyphs, and takes all of the bytes or none: a bad entry or bytes
// left over clear what was placed so far.
bool FontAtlas::restoreGlyphs(std::span<const std::uint8_t> bytes) {
    if (!made_.empty() || !glyphs_.empty()) {
        return false;
    }
    ByteReader r(bytes);
    const std::uint32_t count = r.u32();
    bool good = r.ok();
    for (std::uint32_t i = 0; i < count && good; ++i) {
        const std::uint8_t face = r.u8();
        const std::uint32_t codePoint = r.u32();
        Glyph g;
        g.advance = r.f32();
        if (r.u8() != 0) {
            g.left = r.f32();
            g.top = r.f32();
            const int w = r.i32();
            const int h = r.i32();
            const std::vector<std::uint8_t> picture = r.bytes();
            // Checked before place(), which copies w times h bytes without knowing how many the
            // picture has.
            good = r.ok() && w > 0 && h > 0 && w < kAtlasSize && h < kAtlasSize &&
                   picture.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
            if (good) {
                place(g, w, h, picture.data(), w);
            }
        }
        const std::uint64_t key = (static_cast<std::uint64_t>(face) << 32) | codePoint;
        // A key that occurs twice fails here, because emplace() does not insert it again.
        good = good && r.ok() && face <= 1 && glyphs_.emplace(key, g).second;
        if (good) {
            made_.push_back(key);
        }
    }
    if (!good || !r.done()) {
        clearGlyphs();
        return false;
    }
    return true;
}

// Packing starts again at pixel 1, which leaves an empty border along the top and left edges.
// References handed out by glyph() are no longer valid after this.
void FontAtlas::clearGlyphs() {
    glyphs_.clear();
    made_.clear();
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    shelfX_ = 1;
    shelfY_ = 1;
    shelfHeight_ = 0;
    full_ = false;
    // The whole atlas goes up again.
    dirtyTop_ = 0;
    dirtyBottom_ = kAtlasSize;
}

}  // namespace ch
