#pragma once

namespace ch {

/// The bloom's small buffers: the glow pass draws the frame's glow at a quarter of the scene's
/// size (colour and depth, so what stands in front hides the glow behind it), and the blur
/// shrinks it to an eighth and spreads it between two textures of that size. Remade whenever the
/// scene's size changes. Needs a current context.
class GlowTargets {
  public:
    GlowTargets() = default;
    ~GlowTargets();
    GlowTargets(const GlowTargets&) = delete;
    GlowTargets& operator=(const GlowTargets&) = delete;

    /// The scene's pixels one pixel of the glow pass stands for across and down.
    static constexpr int kGlowDivisor = 4;
    /// The same for the blurred glow.
    static constexpr int kBloomDivisor = 8;

    /// Makes the buffers fit a scene of `width` x `height` pixels; false when they fail.
    bool prepare(int width, int height);
    /// Binds the glow pass's framebuffer, with its viewport.
    void bindGlow() const;

    unsigned int glowTexture() const { return glowTexture_; }
    int glowWidth() const { return glowWidth_; }
    int glowHeight() const { return glowHeight_; }
    /// The blurred glow's textures, 0 and 1, and their framebuffers.
    unsigned int bloomFramebuffer(int i) const { return bloomFbo_[i]; }
    unsigned int bloomTexture(int i) const { return bloomTexture_[i]; }
    int bloomWidth() const { return bloomWidth_; }
    int bloomHeight() const { return bloomHeight_; }
    static constexpr int kBloomLevels = 2;

  private:
    void release();
    bool build();

    int width_ = 0;
    int height_ = 0;
    bool ok_ = false;
    unsigned int glowFbo_ = 0;
    unsigned int glowTexture_ = 0;
    unsigned int glowDepth_ = 0;
    int glowWidth_ = 0;
    int glowHeight_ = 0;
    unsigned int bloomFbo_[kBloomLevels] = {0, 0};
    unsigned int bloomTexture_[kBloomLevels] = {0, 0};
    int bloomWidth_ = 0;
    int bloomHeight_ = 0;
};

}  // namespace ch
