#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <string>

#include "engine/render/DrawOutput.h"
#include "engine/render/ScreenShade.h"
#include "platform/Math.h"

namespace ch {

class GlProgram;
class ProgramCache;
struct QualityPreset;
struct SkyMaterial;

/// The sky behind everything, drawn as geometry so that a software rasteriser pays for little
/// more than one flat fill: a dome round the eye whose vertices carry the gradient and the glow
/// band (rings packed close at the horizon), stars as tiny additive sprites, and the neon floor
/// far below as lines running with the camera. Needs a current context.
class SkyRenderer {
  public:
    explicit SkyRenderer(ProgramCache& programs);
    ~SkyRenderer();
    SkyRenderer(const SkyRenderer&) = delete;
    SkyRenderer& operator=(const SkyRenderer&) = delete;

    bool ok() const { return ok_; }

    struct View {
        glm::mat4 rotationProjection{1.0f};  ///< projection x view rotation (no translation)
        glm::mat4 viewProjection{1.0f};
        Vec3 eye{0.0f};
        int viewportWidth = 1;  ///< pixels
        int viewportHeight = 1;
        /// The picture's pixels one pixel of the target stands for: the floor's lines are a
        /// pixel wide whatever the target, so a glow pass at a fraction of the size dims them by
        /// as much to add the light of a line one picture pixel wide.
        float pixelScale = 1.0f;
        /// The projection's clip y per unit up at depth 1 (DrawList::View::projectionScale).
        float projectionScaleY = 1.0f;
    };
    /// Draws the sky wherever nothing stands in front yet (it lies on the far plane and is
    /// depth-tested, not depth-written), so it comes after the opaque geometry. The glow pass
    /// leaves the stars out: points of a few pixels, whose share of a blurred glow is too faint
    /// to see, and thousands of triangles to set up.
    /// The lowest ring of the dome, in degrees of elevation: below it the sky is `ground`, and
    /// the scene's pass clears to that colour before drawing.
    static constexpr float kDomeBottom = -18.0f;
    /// The shade over the picture (ScreenShade), worked into the sky's pixels.
    void setShade(const ScreenShade& shade) { shade_ = shade; }
    /// The bloom laid over the picture after it, at `strength` (0: none) spreading a point of
    /// glow `spreadPixels` (PostProcess::spreadPixels). The dome's glowing band is smooth, so
    /// its bloom is the band blurred as wide, which its vertices work out and screen over their
    /// colour: the glow pass leaves the dome out, and the bloom's squares over a sky with
    /// nothing else glowing in it fold away.
    void setBloom(float strength, float spreadPixels) {
        bloomStrength_ = strength;
        bloomSpread_ = spreadPixels;
    }
    void draw(const SkyMaterial& sky, const View& view, const QualityPreset& quality,
              DrawOutput output, float realSeconds);
    int drawCalls() const { return drawCalls_; }
    /// Compiles every program draw() may ask for.
    void compileAll();

    /// Stars made (the sky's density 0..1 draws that share of them).
    static constexpr int kStars = 3000;

  private:
    // The three layers, back to front; the dome and the grid answer false when their program
    // could not be made, and draw() stops there.
    bool drawDome(const SkyMaterial& sky, const View& view, DrawOutput output);
    void drawStars(const SkyMaterial& sky, const View& view, const QualityPreset& quality,
                   DrawOutput output, float realSeconds);
    bool drawGrid(const SkyMaterial& sky, const View& view, const QualityPreset& quality,
                  DrawOutput output);
    GlProgram* dome(DrawOutput output);
    GlProgram* stars(DrawOutput output);
    GlProgram* grid(DrawOutput output);

    ProgramCache& programs_;
    unsigned int domeVao_ = 0, domeBuffer_ = 0, domeIndices_ = 0;
    int domeIndexCount_ = 0;
    unsigned int starVao_ = 0, starBuffer_ = 0;
    unsigned int gridVao_ = 0, gridBuffer_ = 0;
    int fineGridVertices_ = 0;  // first in the buffer, then the coarse floor's
    int coarseGridVertices_ = 0;
    int drawCalls_ = 0;
    bool ok_ = false;
    ScreenShade shade_;
    float bloomStrength_ = 0.0f;
    float bloomSpread_ = 0.0f;  // pixels
};

}  // namespace ch
