#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/ScreenShade.h"
#include "engine/window/Letterbox.h"

namespace ch {

class GlProgram;
class ProgramCache;
class SceneTargets;

/// From the drawn scene to the window: shrinks and blurs the scene's glow into a bloom and
/// composes scene and bloom into the canvas's letterbox of the default framebuffer (scaling the
/// scene up when it was drawn at a lower resolution). Needs a current context.
class PostProcess {
  public:
    explicit PostProcess(ProgramCache& programs);
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    bool ok() const { return ok_; }
    /// Shrinks the glow of `targets` to an eighth of its size and blurs it there as far as
    /// `passes` passes, each reaching further, would (in one pass across and one down); the
    /// result is targets.bloomTexture(0).
    void blur(const SceneTargets& targets, int passes);
    /// Draws the scene picture of `targets` into framebuffer 0 at `box` (pixels of the
    /// drawable), with `bloom` (a texture, 0 for none) screened over it at `strength`, and
    /// `shade` laid over both.
    void compose(const SceneTargets& targets, unsigned int bloom, float strength,
                 const Letterbox& box, const ScreenShade& shade = {});

    /// Compiles every program the passes may ask for.
    void compileAll();

  private:
    GlProgram* program(int kind);
    GlProgram* composeProgram(std::uint32_t variant);

    ProgramCache& programs_;
    unsigned int vao_ = 0;
    /// Reads the picture texel for pixel when it has the letterbox's own size.
    unsigned int nearest_ = 0;
    bool ok_ = false;
};

}  // namespace ch
