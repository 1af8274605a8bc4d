#pragma once

#include <cstddef>
#include <filesystem>

#include "engine/log/EngineLog.h"
#include "engine/store/CacheFile.h"

namespace ch {

class FontAtlas;

/// Keeps the font atlas's glyphs in a cache file, so that a later start shows its first text
/// without rasterising it again (FreeType's distance fields cost about half a millisecond a
/// glyph). The glyphs a session makes are written once none has been new for a while, and when
/// the renderer closes; the file is keyed by FontAtlas::cacheKey(), so other fonts or another
/// FreeType make them afresh.
class GlyphCache {
  public:
    static constexpr const char* kFileName = "glyphs.cache";
    /// Frames without a new glyph before the glyphs made are written.
    static constexpr int kSettleFrames = 120;

    /// Restores `fonts`' glyphs from `folder`'s file, if it holds this key's. `fonts` must be
    /// loaded and must have made no glyph yet.
    GlyphCache(const std::filesystem::path& folder, FontAtlas& fonts, EngineLog& log);
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    /// What reading the file found.
    CacheFile::Status status() const { return status_; }
    /// Once a frame, after the text is laid out.
    void frameDone();
    /// Writes at once if glyphs were made since the last write.
    void flush();

  private:
    FontAtlas& fonts_;
    EngineLog& log_;
    CacheFile file_;
    CacheFile::Status status_ = CacheFile::Status::Missing;
    std::size_t saved_ = 0;  // glyphs in the file
    std::size_t seen_ = 0;   // glyphs at the last frame
    int quiet_ = 0;          // frames since a glyph was new
    bool failed_ = false;    // the folder did not take the file; not tried again
};

}  // namespace ch
