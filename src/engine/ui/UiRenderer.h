#pragma once

#include <memory>
#include <string>

#include "engine/ui/UiBatch.h"
#include "engine/window/Letterbox.h"

namespace ch {

class GlProgram;
class GpuCache;
class FontAtlas;

/// Draws a UiBatch into the canvas's letterbox of the bound framebuffer with one shader:
/// signed-distance shapes, glyphs from the font atlas, sprites. Needs a current context.
class UiRenderer {
  public:
    UiRenderer(GpuCache& cache, FontAtlas& fonts, std::string& error);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool ok() const { return program_ != nullptr; }
    /// `box` is the letterbox in the framebuffer's pixels.
    void draw(const UiBatch& batch, const Letterbox& box);
    int lastDrawCalls() const { return drawCalls_; }

  private:
    void uploadAtlas();

    GpuCache& cache_;
    FontAtlas& fonts_;
    std::unique_ptr<GlProgram> program_;
    unsigned int vao_ = 0;
    unsigned int buffer_ = 0;
    unsigned int atlas_ = 0;
    unsigned int white_ = 0;
    std::size_t capacity_ = 0;
    int drawCalls_ = 0;
};

}  // namespace ch
