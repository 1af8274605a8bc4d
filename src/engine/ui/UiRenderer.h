#pragma once

#include <string>
#include <vector>

#include "engine/ui/UiBatch.h"
#include "engine/ui/UiLayerCache.h"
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
    /// drawn with it laid on. A batch the same as the last frame's (and no cover) is drawn once
    /// into a picture of the letterbox's size and laid on from there while it stays the same.
    void draw(const UiBatch& batch, const Letterbox& box, const Cover& cover);
    /// Where the window reaches past the canvas (`window`, the whole framebuffer, around `box`),
    /// the scene shows; the batch's flat rectangles over the whole canvas (a fading cover, a
    /// video's or a dialog's shade) reach there too, drawn in order with the `cover` laid on
    /// the ones before it, as the canvas has them. Nothing is drawn where the canvas fills
    /// the window.
    void drawBeyondCanvas(const UiBatch& batch, const Letterbox& box, const Letterbox& window,
                          const Cover& cover);
    int lastDrawCalls() const { return drawCalls_; }
    /// Whether the last draw() laid the kept picture on rather than drawing the batch.
    bool lastDrawWasKept() const { return keptDrawn_; }
    /// The program of `look` (compiled on first use); nullptr when it does not compile.
    GlProgram* program(unsigned look);
    /// The program that lays the kept picture on.
    GlProgram* layerProgram();

  private:
    void uploadAtlas();
    /// The batch's draws into the bound framebuffer's viewport at x, y (pixels), of the
    /// letterbox's size.
    void drawShapes(const UiBatch& batch, const Letterbox& box, int x, int y, const Cover& cover);
    /// Makes the picture and its framebuffer for a letterbox of `width` x `height`; false when
    /// the device takes no such target.
    bool prepareLayer(int width, int height);
    void releaseLayer();

    GpuCache& cache_;
    ProgramCache& programs_;
    FontAtlas& fonts_;
    unsigned int vao_ = 0;
    unsigned int buffer_ = 0;
    unsigned int beyondVao_ = 0;  ///< one rectangle over the whole viewport
    unsigned int beyondBuffer_ = 0;
    unsigned int atlas_ = 0;
    std::size_t capacity_ = 0;
    int drawCalls_ = 0;

    UiLayerCache still_;
    unsigned int layerFbo_ = 0;
    unsigned int layerTexture_ = 0;
    unsigned int layerVao_ = 0;
    unsigned int layerBuffer_ = 0;
    int layerWidth_ = 0;
    int layerHeight_ = 0;
    int layerVertices_ = 0;
    bool layerHeld_ = false;     ///< the picture holds the batch still_ last noted
    bool layerRefused_ = false;  ///< the device took no target: draw straight on
    bool keptDrawn_ = false;
    std::vector<float> tiles_;
};

}  // namespace ch
