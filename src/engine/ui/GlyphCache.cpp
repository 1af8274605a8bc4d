/*
 * Fills the atlas from the cache file on construction, then compares madeCount() once a frame and
 * writes the file when the count has stood still long enough. saved_ and seen_ both start at the
 * restored count, so a run that makes no new glyph writes nothing.
 */
#include "engine/ui/GlyphCache.h"

#include <string>

#include "engine/ui/FontAtlas.h"

namespace ch {

GlyphCache::GlyphCache(const std::filesystem::path& folder, FontAtlas& fonts, EngineLog& log)
    : fonts_(fonts), log_(log), file_(folder / kFileName, fonts.cacheKey()) {
    CacheFile::Read read = file_.read();
    status_ = read.status;
    if (status_ == CacheFile::Status::Hit && !fonts_.restoreGlyphs(read.bytes)) {
        status_ = CacheFile::Status::Damaged;
    }
    if (status_ == CacheFile::Status::Damaged) {
        log_.write("glyph cache: " + file_.path().string() + " was damaged; made again");
    }
    saved_ = seen_ = fonts_.madeCount();
}

void GlyphCache::frameDone() {
    const std::size_t made = fonts_.madeCount();
    if (made != seen_) {
        seen_ = made;
        quiet_ = 0;
        return;
    }
    // quiet_ rises only while unsaved glyphs exist; the 120th unchanged frame in a row calls
    // flush().
    if (made != saved_ && ++quiet_ >= kSettleFrames) {
        flush();
    }
}

void GlyphCache::flush() {
    if (failed_ || fonts_.madeCount() == saved_) {
        return;
    }
    std::string error;
    if (!file_.write(fonts_.saveGlyphs(), error)) {
        failed_ = true;
        log_.report("glyph cache: " + error + "; text is rasterised at every start");
        return;
    }
    saved_ = fonts_.madeCount();
}

}  // namespace ch
