#include "engine/ui/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>

namespace ch {

FontAtlas::FontAtlas() : pixels_(static_cast<std::size_t>(kAtlasSize * kAtlasSize), 0) {}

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

bool FontAtlas::load(const std::string& directory, std::string& error) {
    if (library_ == nullptr && FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        error = "font: FreeType does not start; text will not show";
        return false;
    }
    FT_Int spread = kSpread;
    FT_Property_Set(library_, "sdf", "spread", &spread);
    const char* files[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    for (int i = 0; i < 2; ++i) {
        const std::string path = directory + "/" + files[i];
        if (FT_New_Face(library_, path.c_str(), 0, &faces_[i]) != 0) {
            faces_[i] = nullptr;
            error =
                "font: cannot open " + path + " (install fonts-dejavu-core); text will not show";
            return false;
        }
        FT_Set_Pixel_Sizes(faces_[i], 0, kRasterSize);
    }
    const FT_Face f = faces_[0];
    const float units = static_cast<float>(f->units_per_EM);
    lineHeight_ = static_cast<float>(f->height) / units;
    ascender_ = static_cast<float>(f->ascender) / units;
    return true;
}

float FontAtlas::valuePerEm() const {
    // 128 of 255 steps cover kSpread pixels.
    return (128.0f / 255.0f) * static_cast<float>(kRasterSize) / static_cast<float>(kSpread);
}

bool FontAtlas::hasGlyph(Face face, char32_t codePoint) const {
    const FT_Face f = faces_[static_cast<int>(face)];
    return f != nullptr && FT_Get_Char_Index(f, codePoint) != 0;
}

void FontAtlas::markClean() {
    dirtyTop_ = dirtyBottom_ = 0;
}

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
    return glyphs_.emplace(key, make(face, codePoint)).first->second;
}

FontAtlas::Glyph FontAtlas::make(Face face, char32_t codePoint) {
    Glyph g;
    const FT_Face f = faces_[static_cast<int>(face)];
    if (f == nullptr || FT_Load_Char(f, codePoint, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0) {
        return g;
    }
    const float px = static_cast<float>(kRasterSize);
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
    // Shelf packing, one pixel apart.
    if (shelfX_ + w + 1 > kAtlasSize) {
        shelfX_ = 1;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + 1 > kAtlasSize) {
        // Full: the glyph draws as nothing (the renderer says so once).
        full_ = true;
        return g;
    }
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        std::copy(
            src, src + w,
            pixels_.begin() + static_cast<std::ptrdiff_t>((shelfY_ + row) * kAtlasSize + shelfX_));
    }
    const float size = static_cast<float>(kAtlasSize);
    g.u0 = static_cast<float>(shelfX_) / size;
    g.v0 = static_cast<float>(shelfY_) / size;
    g.u1 = static_cast<float>(shelfX_ + w) / size;
    g.v1 = static_cast<float>(shelfY_ + h) / size;
    g.left = static_cast<float>(f->glyph->bitmap_left) / px;
    g.top = static_cast<float>(f->glyph->bitmap_top) / px;
    g.right = g.left + static_cast<float>(w) / px;
    g.bottom = g.top - static_cast<float>(h) / px;
    g.visible = true;
    if (dirtyBottom_ <= dirtyTop_) {
        dirtyTop_ = shelfY_;
        dirtyBottom_ = shelfY_ + h;
    } else {
        dirtyTop_ = std::min(dirtyTop_, shelfY_);
        dirtyBottom_ = std::max(dirtyBottom_, shelfY_ + h);
    }
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return g;
}

}  // namespace ch
