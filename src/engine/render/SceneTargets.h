#pragma once

namespace ch {

/// The offscreen buffers the 3D view is drawn into: colour and (with bloom) glow, multisampled
/// when asked, resolved into textures; and, with the glow, the small textures it is shrunk and
/// blurred in, two at an eighth of the size. Remade whenever the size, the
/// sample count or the glow changes, so those can change while the game runs. Needs a current
/// context.
class SceneTargets {
  public:
    SceneTargets() = default;
    ~SceneTargets();
    SceneTargets(const SceneTargets&) = delete;
    SceneTargets& operator=(const SceneTargets&) = delete;

    /// Makes the buffers fit; `samples` 0 draws without multisampling. A sample count the
    /// driver refuses is lowered until one works. False when even the plain buffers fail.
    bool prepare(int width, int height, int samples, bool glow);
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
    bool glow() const { return glow_; }
    unsigned int colorTexture() const { return colorTexture_; }
    unsigned int glowTexture() const { return glowTexture_; }
    /// The glow's small textures, 0 and 1, at an eighth of the size (0 when there is no glow).
    unsigned int bloomFramebuffer(int i) const { return bloomFbo_[i]; }
    unsigned int bloomTexture(int i) const { return bloomTexture_[i]; }
    int bloomWidth(int i) const { return bloomWidth_[i]; }
    int bloomHeight(int i) const { return bloomHeight_[i]; }
    static constexpr int kBloomLevels = 2;

  private:
    void release();
    bool build(int samples);

    int width_ = 0;
    int height_ = 0;
    int samples_ = -1;
    int wantedSamples_ = -1;
    bool glow_ = false;
    unsigned int resolveFbo_ = 0;
    unsigned int colorTexture_ = 0;
    unsigned int glowTexture_ = 0;
    unsigned int depthBuffer_ = 0;  // depth of the single-sampled target
    unsigned int msaaFbo_ = 0;
    unsigned int msaaColor_ = 0;
    unsigned int msaaGlow_ = 0;
    unsigned int msaaDepth_ = 0;
    unsigned int bloomFbo_[kBloomLevels] = {0, 0};
    unsigned int bloomTexture_[kBloomLevels] = {0, 0};
    int bloomWidth_[kBloomLevels] = {0, 0};
    int bloomHeight_[kBloomLevels] = {0, 0};
};

}  // namespace ch
