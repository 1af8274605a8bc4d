/*
 * Owns the offscreen framebuffers a scene is drawn into. prepare() compares the request with the
 * previous one and, only when it differs, releases everything and calls build() with ever fewer
 * samples until a set is complete. bindScene() then picks the multisampled framebuffer if there is
 * one, and after drawing either resolve() fills the textures or resolveToWindow() copies the
 * colour to the window. An msaaFbo_ of 0 means no multisampling, so handles must be zeroed when
 * deleted.
 */
#include "engine/render/SceneTargets.h"

#include "engine/render/GlApi.h"

#include <algorithm>

#include "engine/render/TargetTexture.h"

namespace ch {

namespace {
unsigned int makeRenderbuffer(int samples, GLenum format, int w, int h) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    }
    return rb;
}

// Draw buffers are state of the bound framebuffer, and a new one writes only attachment 0, so the
// glow has to be switched on for each.
void setDrawBuffers(bool glow) {
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(glow ? 2 : 1, both);
}
}  // namespace

SceneTargets::~SceneTargets() {
    release();
}

// GL ignores a 0 in these deletes, so this also cleans up after a build() that stopped halfway.
void SceneTargets::release() {
    const GLuint fbos[] = {resolveFbo_, msaaFbo_, bloomFbo_[0], bloomFbo_[1]};
    glDeleteFramebuffers(4, fbos);
    const GLuint textures[] = {colorTexture_, glowTexture_, bloomTexture_[0], bloomTexture_[1]};
    glDeleteTextures(4, textures);
    const GLuint rbs[] = {depthBuffer_, msaaColor_, msaaGlow_, msaaDepth_};
    glDeleteRenderbuffers(4, rbs);
    resolveFbo_ = msaaFbo_ = colorTexture_ = glowTexture_ = depthBuffer_ = 0;
    msaaColor_ = msaaGlow_ = msaaDepth_ = 0;
    for (int i = 0; i < kBloomLevels; ++i) {
        bloomFbo_[i] = bloomTexture_[i] = 0;
    }
}

bool SceneTargets::prepare(int width, int height, int samples, bool glow) {
    // A zero-sized attachment would make the framebuffer incomplete, as for a window with no area.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Compares with the samples asked for, not those obtained; otherwise a request for 8 met with
    // 4 would rebuild on every call. A failed request likewise answers false without another try
    // until something changes.
    if (width == width_ && height == height_ && samples == wantedSamples_ && glow == glow_) {
        return samples_ >= 0;
    }
    width_ = width;
    height_ = height;
    wantedSamples_ = samples;
    glow_ = glow;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int s = std::min(samples, static_cast<int>(maxSamples));
    while (true) {
        release();
        if (build(s)) {
            samples_ = s;
            return true;
        }
        if (s == 0) {
            samples_ = -1;
            return false;
        }
        // Asking for 8 tries 8, 4, 2 and then 0, since one sample is treated as none. Failure at 0
        // ends the loop.
        s /= 2;
        if (s < 2) {
            s = 0;
        }
    }
}

bool SceneTargets::build(int samples) {
    colorTexture_ = makeTargetTexture(width_, height_, GL_LINEAR);
    if (glow_) {
        glowTexture_ = makeTargetTexture(width_, height_, GL_LINEAR);
    }
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    if (glow_) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, glowTexture_,
                               0);
    }
    setDrawBuffers(glow_);
    // With samples the scene's depth lives in the multisampled framebuffer, and this one only
    // receives colour copies.
    if (samples == 0) {
        depthBuffer_ = makeRenderbuffer(0, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok && samples > 0) {
        glGenFramebuffers(1, &msaaFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        msaaColor_ = makeRenderbuffer(samples, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  msaaColor_);
        if (glow_) {
            msaaGlow_ = makeRenderbuffer(samples, GL_RGBA8, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_RENDERBUFFER,
                                      msaaGlow_);
        }
        msaaDepth_ = makeRenderbuffer(samples, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        setDrawBuffers(glow_);
        // The error check also catches a storage call that the driver refused, such as for an
        // unsupported sample count.
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
             glGetError() == GL_NO_ERROR;
    }
    if (ok && glow_) {
        // Two at an eighth of the size, where the glow is shrunk to and blurred between: the
        // blur's taps are a sixty-fourth as many as at full size.
        for (int i = 0; i < kBloomLevels; ++i) {
            // 1920 by 1080 gives 240 by 135; a width of 5 would divide to 0 and is held at 1.
            bloomWidth_[i] = std::max(1, width_ / 8);
            bloomHeight_[i] = std::max(1, height_ / 8);
            bloomTexture_[i] = makeTargetTexture(bloomWidth_[i], bloomHeight_[i], GL_LINEAR);
            glGenFramebuffers(1, &bloomFbo_[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   bloomTexture_[i], 0);
            ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Empties the error flags, so that a refused attempt does not fail the next one's glGetError
    // check.
    while (glGetError() != GL_NO_ERROR) {
    }
    return ok;
}

void SceneTargets::bindScene() const {
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_ != 0 ? msaaFbo_ : resolveFbo_);
    glViewport(0, 0, width_, height_);
}

void SceneTargets::resolveToWindow() const {
    // msaaFbo_ must not be 0 here, as 0 would name the window itself as the source.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit from a multisampled source cannot scale, so both rectangles have the same size.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTargets::resolve() const {
    if (msaaFbo_ == 0) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    const int attachments = glow_ ? 2 : 1;
    // A blit reads one attachment and writes it to every enabled draw buffer, so colour and glow
    // are copied in separate rounds.
    for (int i = 0; i < attachments; ++i) {
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        glReadBuffer(attachment);
        // Only one draw buffer may be enabled for the copy; the rest are GL_NONE.
        const GLenum draw[2] = {i == 0 ? GLenum{GL_COLOR_ATTACHMENT0} : GLenum{GL_NONE},
                                i == 1 ? GLenum{GL_COLOR_ATTACHMENT1} : GLenum{GL_NONE}};
        glDrawBuffers(attachments, draw);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    // The last round left a single draw buffer enabled on the resolve framebuffer; later drawing
    // into it needs the full set.
    setDrawBuffers(glow_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace ch
