#pragma once

#include <memory>
#include <string>

#include "engine/window/Letterbox.h"

namespace ch {

class GlProgram;
class SceneTargets;
struct QualityPreset;

/// From the drawn scene to the window: blurs the glow buffer into a bloom (where the quality
/// asks for it) and composes scene and bloom into the canvas's letterbox of the default
/// framebuffer, scaling the scene up when it was drawn at a lower resolution. Needs a current
/// context.
class PostProcess {
  public:
    explicit PostProcess(std::string& error);
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    bool ok() const { return ok_; }
    /// Blurs the glow of `targets` (which must be resolved).
    void bloom(const SceneTargets& targets, const QualityPreset& quality);
    /// Draws into framebuffer 0 at `box` (pixels of the drawable).
    void compose(const SceneTargets& targets, const QualityPreset& quality, const Letterbox& box);

  private:
    std::unique_ptr<GlProgram> down_;
    std::unique_ptr<GlProgram> blur_;
    std::unique_ptr<GlProgram> compose_;
    unsigned int vao_ = 0;
    bool ok_ = false;
    bool bloomReady_ = false;
};

}  // namespace ch
