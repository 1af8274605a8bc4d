#pragma once

#include <memory>
#include <string>

#include "engine/render/DrawList.h"
#include "engine/render/DrawOutput.h"
#include "engine/render/GpuCache.h"
#include "engine/render/QualityPreset.h"
#include "engine/render/ScreenShade.h"

namespace ch {

class GlProgram;
class ProgramCache;
class SkyRenderer;

/// Draws a DrawList's 3D view into the bound framebuffer: the sky, the meshes (instanced by
/// batch, opaque first, then the see-through ones back to front), the trails and the
/// particles. A frame is uploaded once and may be drawn more than once (a glow pass and the
/// picture). Needs a current context.
class SceneRenderer {
  public:
    /// Makes the buffers; programs come from `programs` as frames need them.
    SceneRenderer(GpuCache& cache, ProgramCache& programs);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool ok() const { return ok_; }

    /// Hands the frame's instances, ribbons and sprites to the GPU.
    void upload(const DrawList& list);
    /// Draws the uploaded frame of `list` into the bound framebuffer and viewport; may run more
    /// than once a frame (a small glow pass, then the picture). `pixelScale`: the picture's
    /// pixels one pixel of this pass stands for (the glow pass draws at a fraction of the size).
    void render(const DrawList& list, const QualityPreset& quality, DrawOutput output,
                float realSeconds, float pixelScale = 1.0f);
    /// The shade the passes lay over the picture they draw (ScreenShade; none by default).
    void setShade(const ScreenShade& shade);
    /// The bloom laid over the picture after the passes (SkyRenderer::setBloom; none by
    /// default).
    void setBloom(float strength, float spreadPixels);
    /// Draw calls since the last upload().
    int drawCalls() const { return drawCalls_; }
    /// Compiles every program a frame may ask for (a check that they all build here).
    void compileAll();

  private:
    GlProgram* meshProgram(unsigned features, bool detailed, DrawOutput output);
    GlProgram* trailProgram(DrawOutput output);
    GlProgram* particleProgram(DrawOutput output);
    void drawBatches(const DrawList& list, const std::vector<DrawList::Batch>& batches,
                     bool detailed, DrawOutput output);
    void drawTrails(const DrawList& list, DrawOutput output);
    void drawParticles(const DrawList& list, DrawOutput output);

    GpuCache& cache_;
    ProgramCache& programs_;
    bool ok_ = false;
    std::unique_ptr<SkyRenderer> sky_;
    unsigned int instanceBuffer_ = 0;
    unsigned int trailVao_ = 0;
    unsigned int trailBuffer_ = 0;
    unsigned int particleVao_ = 0;
    unsigned int particleBuffer_ = 0;
    unsigned int white_ = 0;  // 1x1 white texture: a ribbon without a picture
    int drawCalls_ = 0;
    ScreenShade shade_;
};

}  // namespace ch
