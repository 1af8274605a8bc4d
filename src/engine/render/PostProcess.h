#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/ScreenShade.h"
#include "engine/window/Letterbox.h"

namespace ch {

class GlProgram;
class GlowTargets;
class ProgramCache;
class SceneTargets;

/// From the drawn scene to the window: blurs the glow pass's picture into a bloom, lays the
/// bloom over the picture in the window where it glows, and composes a scene picture drawn
/// offscreen into the canvas's letterbox of the default framebuffer (scaling it up when it was
/// drawn at a lower resolution). Needs a current context.
class PostProcess {
  public:
    explicit PostProcess(ProgramCache& programs);
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    bool ok() const { return ok_; }
    /// Shrinks the glow of `targets` to an eighth of the scene's size and blurs it there as far
    /// as `passes` passes, each reaching further, would (in one pass across, which also shrinks,
    /// and one down); the result is targets.bloomTexture(0).
    void blur(const GlowTargets& targets, int passes);
    /// Screens the blurred glow of `targets` at `strength` over the picture in framebuffer 0 at
    /// `box` (pixels of the drawable), in squares of kTilePixels, leaving out the squares where
    /// it is dark; `shade` is the shade the picture beneath has had laid on, which the bloom
    /// takes as if it came before it.
    void addBloom(const GlowTargets& targets, float strength, const Letterbox& box,
                  const ScreenShade& shade = {});
    /// Draws the scene picture of `targets` into framebuffer 0 at `box`, with `shade` laid over
    /// it.
    void compose(const SceneTargets& targets, const Letterbox& box, const ScreenShade& shade = {});

    /// Compiles every program the passes may ask for.
    void compileAll();

    /// The blur's step, in the blurred glow's texels, for a quality level's `passes`.
    static float blurReach(int passes);
    /// How far the bloom of `passes` spreads a point of glow: the standard deviation, in the
    /// window's pixels, of the small pass's, the shrinking's, the blur's and the laying-on's
    /// spreads together (SkyRenderer works the sky band's bloom out with it).
    static float spreadPixels(int passes);

    /// The bloom's squares, in the window's pixels: llvmpipe's own tile, so a square it covers is
    /// shaded whole, and few enough squares that their setup costs little.
    static constexpr int kTilePixels = 64;

  private:
    GlProgram* blurProgram();
    GlProgram* addProgram();
    GlProgram* composeProgram();

    ProgramCache& programs_;
    unsigned int vao_ = 0;
    /// Reads the picture texel for pixel when it has the letterbox's own size.
    unsigned int nearest_ = 0;
    bool ok_ = false;
};

}  // namespace ch
