/*
 * Owns the offscreen storage a scene is drawn into: a colour texture, and in front of it a
 * multisampled set when samples are wanted and available. prepare() comes first and rebuilds only
 * when the request changes; bindScene() then directs drawing there. Afterwards resolve() brings
 * the samples together in the texture, or resolveToWindow() does so straight into framebuffer 0.
 */
#include "engine/render/SceneTargets.h"

#include "engine/render/GlApi.h"

#include <algorithm>

#include "engine/render/TargetTexture.h"

namespace ch {

SceneTargets::~SceneTargets() {
    release();
}

// Deleting the name 0 does nothing, so this also cleans up a half-finished build() and can run
// twice.
void SceneTargets::release() {
    const GLuint fbos[] = {resolveFbo_, msaaFbo_};
    glDeleteFramebuffers(2, fbos);
    glDeleteTextures(1, &colorTexture_);
    const GLuint rbs[] = {depthBuffer_, msaaColor_, msaaDepth_};
    glDeleteRenderbuffers(3, rbs);
    resolveFbo_ = msaaFbo_ = colorTexture_ = depthBuffer_ = 0;
    msaaColor_ = msaaDepth_ = 0;
}

bool SceneTargets::prepare(int width, int height, int samples) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The request is compared, not the sample count reached, which may be lower. A failed request
    // is remembered too, as samples_ = -1, and is not tried again until it changes.
    if (width == width_ && height == height_ && samples == wantedSamples_) {
        return samples_ >= 0;
    }
    width_ = width;
    height_ = height;
    wantedSamples_ = samples;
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
        // Halves until a build succeeds, with 0 as the last try: 8, 4, 2, 0. One sample is
        // skipped, so 3 goes to 0.
        s /= 2;
        if (s < 2) {
            s = 0;
        }
    }
}

bool SceneTargets::build(int samples) {
    colorTexture_ = makeTargetTexture(width_, height_, GL_LINEAR);
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    // With multisampling the depth belongs to the multisampled framebuffer, so the texture's needs
    // none.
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
        msaaDepth_ = makeRenderbuffer(samples, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
             glGetError() == GL_NO_ERROR;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Empties the error flags, so that a failed try does not fail the next one's glGetError()
    // check.
    while (glGetError() != GL_NO_ERROR) {
    }
    return ok;
}

void SceneTargets::bindScene() const {
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_ != 0 ? msaaFbo_ : resolveFbo_);
    glViewport(0, 0, width_, height_);
}

// Expects a multisampled set. Source and destination rectangles are equal because a multisampled
// blit cannot scale.
void SceneTargets::resolveToWindow() const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneTargets::resolve() const {
    // Without multisampling the scene was drawn into the texture directly. This return leaves the
    // framebuffer binding untouched, while the path below ends on framebuffer 0.
    if (msaaFbo_ == 0) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace ch
