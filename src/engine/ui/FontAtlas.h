#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace ch {

/// The game's two faces (DejaVu Sans and DejaVu Sans Bold) as signed-distance glyphs packed into
/// one single-channel atlas, so text of any size is drawn from the same pictures, outlines
/// included. Glyphs are made on first use. CPU only: the renderer uploads the atlas when it is
/// dirty. Sizes here are in ems (1 em is the font size), y up from the baseline.
class FontAtlas {
  public:
    enum class Face { Regular, Bold };

    struct Glyph {
        float advance = 0.0f;  ///< ems to the next pen position
        /// The quad around the pen position at the baseline, in ems.
        float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
        /// Atlas coordinates (0..1, v down) of the quad's corners.
        float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
        bool visible = false;  ///< has ink (a space has none)
    };

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Opens DejaVuSans.ttf and DejaVuSans-Bold.ttf in `directory`. False, with `error` set to
    /// one line, when either is missing; the atlas then draws nothing.
    bool load(const std::string& directory, std::string& error);
    bool loaded() const { return faces_[0] != nullptr && faces_[1] != nullptr; }
    /// Opens fuller cuts of the same two fonts in `directory` in place of the loaded ones (the
    /// page starts on the characters of the game's own texts and takes the whole fonts after
    /// its first frame). A glyph has the same outline in every cut, so the glyphs made so far
    /// stay where they are; the stand-ins of code points the smaller cut lacked go, to be looked
    /// up again. False, with `error` set and the loaded faces kept, when either will not open.
    bool openFullerFonts(const std::string& directory, std::string& error);

    /// The glyph of a code point; one the font lacks shows as U+FFFD's (or '?').
    const Glyph& glyph(Face face, char32_t codePoint);
    /// Whether the face has its own glyph for the code point.
    bool hasGlyph(Face face, char32_t codePoint) const;

    /// Distance between baselines, in ems.
    float lineHeight() const { return lineHeight_; }
    /// Height of the ascender above the baseline, in ems.
    float ascender() const { return ascender_; }
    /// The atlas value 0..1 at the glyph's edge, and the change of value per em of distance.
    static constexpr float kEdge = 0.5f;
    float valuePerEm() const;

    int atlasSize() const { return kAtlasSize; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Rows [dirtyTop, dirtyBottom) changed since the last markClean().
    bool dirty() const { return dirtyBottom_ > dirtyTop_; }
    int dirtyTop() const { return dirtyTop_; }
    int dirtyBottom() const { return dirtyBottom_; }
    void markClean();
    /// A glyph did not fit any more; it and the ones after it draw as nothing.
    bool full() const { return full_; }

    /// A hash of everything the glyphs are made from: both font files' bytes, FreeType's version
    /// and the sizes below (0 before load()). A glyph cache written under another key is stale.
    std::uint64_t cacheKey() const { return cacheKey_; }
    /// Glyphs made from the fonts so far (stand-ins for missing code points not counted).
    std::size_t madeCount() const { return made_.size(); }
    /// The glyphs made so far, in the order they were made, as bytes for a cache file.
    std::vector<std::uint8_t> saveGlyphs() const;
    /// Puts back what saveGlyphs() wrote into an atlas that has made no glyph yet, as if each had
    /// been made again in the same order: the same places, pixels and sizes. False (and the
    /// atlas left empty) when the bytes do not read as glyphs.
    bool restoreGlyphs(std::span<const std::uint8_t> bytes);

    static constexpr int kAtlasSize = 2048;  ///< pixels on a side (about 1300 glyphs)
    static constexpr int kRasterSize = 44;   ///< pixels per em the glyphs are made at
    static constexpr int kSpread = 6;        ///< pixels of distance on each side of an edge

  private:
    Glyph make(Face face, char32_t codePoint);
    /// Packs a `w` x `h` picture (rows `pitch` bytes apart) into the atlas for `g`, whose
    /// `left` and `top` are set; leaves `g` invisible when the atlas is full.
    void place(Glyph& g, int w, int h, const std::uint8_t* pixels, int pitch);
    void clearGlyphs();

    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* faces_[2] = {nullptr, nullptr};
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    /// Keys of the glyphs make() made, in order (what saveGlyphs() writes).
    std::vector<std::uint64_t> made_;
    /// The font files, read whole: FreeType reads its faces from here.
    std::vector<std::uint8_t> fontBytes_[2];
    std::uint64_t cacheKey_ = 0;
    std::vector<std::uint8_t> pixels_;
    int shelfX_ = 1;
    int shelfY_ = 1;
    int shelfHeight_ = 0;
    int dirtyTop_ = 0;
    int dirtyBottom_ = 0;
    bool full_ = false;
    float lineHeight_ = 1.164f;
    float ascender_ = 0.928f;
};

}  // namespace ch
