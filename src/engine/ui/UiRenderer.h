#pragma once

#include <string>

#include "engine/ui/UiBatch.h"
#include "engine/window/Letterbox.h"

namespace ch {

class GlProgram;
class GpuCache;
class FontAtlas;
class ProgramCache;

/// Draws a UiBatch into the canvas's letterbox of the bound framebuffer, each draw with the
/// program of its look (flat fills, signed-distance shapes, borders, sprites, glyphs from the font
/// atlas); a texture is bound only for the looks that read one. Needs a current context.
class UiRenderer {
  public:
    UiRenderer(GpuCache& cache, ProgramCache& programs, FontAtlas& fonts, std::string& error);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// The last flat rectangle of one colour over the whole canvas that `batch` draws: a shade
    /// the passes that paint what lies beneath it can lay on themselves (ScreenShade), the
    /// scene's and the interface's before it, instead of a screen of blended pixels.
    struct Cover {
        int draw = -1;   ///< the draw it is in; -1: there is none
        int first = -1;  ///< its first vertex in the batch
        Color color;     ///< straight alpha
    };
    static Cover findCover(const UiBatch& batch);

    bool ok() const { return vao_ != 0; }
    /// `box` is the letterbox in the framebuffer's pixels. A `cover` (found by findCover, which
    /// the scene's pass has laid on already) is not drawn; what comes before it in the batch is
    /// drawn with it laid on.
    void draw(const UiBatch& batch, const Letterbox& box, const Cover& cover);
    int lastDrawCalls() const { return drawCalls_; }
    /// The program of `look` (compiled on first use); nullptr when it does not compile.
    GlProgram* program(unsigned look);

  private:
    void uploadAtlas();

    GpuCache& cache_;
    ProgramCache& programs_;
    FontAtlas& fonts_;
    unsigned int vao_ = 0;
    unsigned int buffer_ = 0;
    unsigned int atlas_ = 0;
    std::size_t capacity_ = 0;
    int drawCalls_ = 0;
};

}  // namespace ch
