#pragma once

namespace ch {

/// The offscreen buffers the 3D view is drawn into: colour and (with bloom) glow, multisampled
/// when asked, resolved into textures; and the two small textures the glow is blurred in.
/// Remade whenever the size, the sample count or the glow changes, so those can change while
/// the game runs. Needs a current context.
class SceneTargets {
  public:
    SceneTargets() = default;
    ~SceneTargets();
    SceneTargets(const SceneTargets&) = delete;
    SceneTargets& operator=(const SceneTargets&) = delete;

    /// Makes the buffers fit; `samples` 0 draws without multisampling. A sample count the
    /// driver refuses is lowered until one works. False when even the plain buffers fail.
    bool prepare(int width, int height, int samples, bool glow, int bloomDownscale);
    /// Binds the framebuffer the scene is drawn into, with its viewport.
    void bindScene() const;
    /// Copies the multisampled drawing into the textures (nothing to do without samples).
    void resolve() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }
    bool glow() const { return glow_; }
    unsigned int colorTexture() const { return colorTexture_; }
    unsigned int glowTexture() const { return glowTexture_; }
    unsigned int bloomFramebuffer(int i) const { return bloomFbo_[i]; }
    unsigned int bloomTexture(int i) const { return bloomTexture_[i]; }
    int bloomWidth() const { return bloomWidth_; }
    int bloomHeight() const { return bloomHeight_; }

  private:
    void release();
    bool build(int samples);

    int width_ = 0;
    int height_ = 0;
    int samples_ = -1;
    int wantedSamples_ = -1;
    bool glow_ = false;
    int downscale_ = 0;
    unsigned int resolveFbo_ = 0;
    unsigned int colorTexture_ = 0;
    unsigned int glowTexture_ = 0;
    unsigned int depthBuffer_ = 0;  // depth of the single-sampled target
    unsigned int msaaFbo_ = 0;
    unsigned int msaaColor_ = 0;
    unsigned int msaaGlow_ = 0;
    unsigned int msaaDepth_ = 0;
    unsigned int bloomFbo_[2] = {0, 0};
    unsigned int bloomTexture_[2] = {0, 0};
    int bloomWidth_ = 0;
    int bloomHeight_ = 0;
};

}  // namespace ch
