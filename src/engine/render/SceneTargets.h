#pragma once

namespace ch {

/// The offscreen buffers the 3D view is drawn into when it does not go straight into the window:
/// its picture, multisampled when asked, resolved into a texture. Remade whenever the size or
/// the sample count changes, so those can change while the game runs. Needs a current context.
class SceneTargets {
  public:
    SceneTargets() = default;
    ~SceneTargets();
    SceneTargets(const SceneTargets&) = delete;
    SceneTargets& operator=(const SceneTargets&) = delete;

    /// Makes the buffers fit; `samples` 0 draws without multisampling. A sample count the
    /// driver refuses is lowered until one works. False when even the plain buffers fail.
    bool prepare(int width, int height, int samples);
    /// Binds the framebuffer the scene is drawn into, with its viewport.
    void bindScene() const;
    /// Copies the multisampled drawing into the textures (nothing to do without samples).
    void resolve() const;
    /// Copies the multisampled colour straight into the default framebuffer, whose size must be
    /// the targets' own (samples() > 0).
    void resolveToWindow() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }
    unsigned int colorTexture() const { return colorTexture_; }

  private:
    void release();
    bool build(int samples);

    int width_ = 0;
    int height_ = 0;
    int samples_ = -1;
    int wantedSamples_ = -1;
    unsigned int resolveFbo_ = 0;
    unsigned int colorTexture_ = 0;
    unsigned int depthBuffer_ = 0;  // depth of the single-sampled target
    unsigned int msaaFbo_ = 0;
    unsigned int msaaColor_ = 0;
    unsigned int msaaDepth_ = 0;
};

}  // namespace ch
