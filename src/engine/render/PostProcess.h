#pragma once

#include <memory>
#include <string>

#include "engine/window/Letterbox.h"

namespace ch {

class GlProgram;
class ProgramCache;
class SceneTargets;

/// From the drawn scene to the window: blurs a glow picture into a bloom and composes scene and
/// bloom into the canvas's letterbox of the default framebuffer (scaling the scene up when it was
/// drawn at a lower resolution), or lays the bloom over a scene drawn there directly. Needs a
/// current context.
class PostProcess {
  public:
    explicit PostProcess(ProgramCache& programs);
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    bool ok() const { return ok_; }
    /// Shrinks the glow picture `source` (`width` x `height` pixels) into the bloom textures of
    /// `into` and blurs it there; the result is into.bloomTexture(0).
    void blur(unsigned int source, int width, int height, const SceneTargets& into, int passes);
    /// Draws the scene picture of `targets` into framebuffer 0 at `box` (pixels of the
    /// drawable), with `bloom` (a texture, 0 for none) screened over it at `strength`.
    void compose(const SceneTargets& targets, unsigned int bloom, float strength,
                 const Letterbox& box);
    /// Screens `bloom` over what framebuffer 0 already shows at `box`.
    void addBloom(unsigned int bloom, float strength, const Letterbox& box);

    /// Compiles every program the passes may ask for.
    void compileAll();

  private:
    GlProgram* program(int kind);

    ProgramCache& programs_;
    unsigned int vao_ = 0;
    bool ok_ = false;
};

}  // namespace ch
