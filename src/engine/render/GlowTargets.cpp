/*
 * Builds and frees the framebuffers a bloom is drawn and blurred in. A prepare() call with a new
 * size frees the old buffers and builds fresh ones, and a failed build is freed again, so the
 * names are either all usable or all zero.
 */
#include "engine/render/GlowTargets.h"

#include "engine/render/GlApi.h"

#include <algorithm>

#include "engine/render/TargetTexture.h"

namespace ch {

GlowTargets::~GlowTargets() {
    release();
}

void GlowTargets::release() {
    const GLuint fbos[] = {glowFbo_, bloomFbo_[0], bloomFbo_[1]};
    glDeleteFramebuffers(3, fbos);
    const GLuint textures[] = {glowTexture_, bloomTexture_[0], bloomTexture_[1]};
    glDeleteTextures(3, textures);
    glDeleteRenderbuffers(1, &glowDepth_);
    // OpenGL ignores the name 0 when deleting, so with the names zeroed a second release is
    // harmless.
    glowFbo_ = glowTexture_ = glowDepth_ = 0;
    for (int i = 0; i < kBloomLevels; ++i) {
        bloomFbo_[i] = bloomTexture_[i] = 0;
    }
}

bool GlowTargets::prepare(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A failure is remembered too: the same size returns false again without another build until
    // the size changes.
    if (width == width_ && height == height_) {
        return ok_;
    }
    width_ = width;
    height_ = height;
    release();
    ok_ = build();
    if (!ok_) {
        release();
    }
    return ok_;
}

bool GlowTargets::build() {
    // Whole-number division, held to at least 1: a scene 1080 wide gives 270 here and 135 for the
    // bloom, and one 3 wide gives 1, not 0.
    glowWidth_ = std::max(1, width_ / kGlowDivisor);
    glowHeight_ = std::max(1, height_ / kGlowDivisor);
    glowTexture_ = makeTargetTexture(glowWidth_, glowHeight_, GL_LINEAR);
    glGenFramebuffers(1, &glowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, glowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glowTexture_, 0);
    glowDepth_ = makeRenderbuffer(0, GL_DEPTH_COMPONENT24, glowWidth_, glowHeight_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, glowDepth_);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    bloomWidth_ = std::max(1, width_ / kBloomDivisor);
    bloomHeight_ = std::max(1, height_ / kBloomDivisor);
    // Stops at the first incomplete framebuffer; later names stay 0.
    for (int i = 0; i < kBloomLevels && ok; ++i) {
        bloomTexture_[i] = makeTargetTexture(bloomWidth_, bloomHeight_, GL_LINEAR);
        glGenFramebuffers(1, &bloomFbo_[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               bloomTexture_[i], 0);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // Empties OpenGL's error queue, so errors raised here don't surface in a later check.
    while (glGetError() != GL_NO_ERROR) {
    }
    return ok;
}

void GlowTargets::bindGlow() const {
    glBindFramebuffer(GL_FRAMEBUFFER, glowFbo_);
    glViewport(0, 0, glowWidth_, glowHeight_);
}

}  // namespace ch
