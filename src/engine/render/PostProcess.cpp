#include "engine/render/PostProcess.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GlProgram.h"
#include "engine/render/GlowTargets.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/SceneTargets.h"

namespace ch {

namespace {
// The bloom's light below which a square of it is left out: under half a level of 255.
constexpr float kBloomThreshold = 0.5f / 255.0f;
}  // namespace

PostProcess::PostProcess(ProgramCache& programs) : programs_(programs) {
    glGenVertexArrays(1, &vao_);
    glGenSamplers(1, &nearest_);
    glSamplerParameteri(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ok_ = true;
}

PostProcess::~PostProcess() {
    glDeleteSamplers(1, &nearest_);
    glDeleteVertexArrays(1, &vao_);
}

GlProgram* PostProcess::blurProgram() {
    return programs_.get(ProgramCache::Kind::BloomBlur, 0, {"fullscreen.vert", "bloom_blur.frag"});
}

GlProgram* PostProcess::addProgram() {
    return programs_.get(ProgramCache::Kind::BloomAdd, 0, {"bloom_add.vert", "bloom_add.frag"});
}

GlProgram* PostProcess::composeProgram() {
    return programs_.get(ProgramCache::Kind::Compose, 0, {"fullscreen.vert", "compose.frag"});
}

void PostProcess::compileAll() {
    blurProgram();
    addProgram();
    composeProgram();
}

float PostProcess::blurReach(int passes) {
    float reachSquared = 0.0f;
    for (int pass = 0; pass < passes; ++pass) {
        const float reach = 0.5f * static_cast<float>(pass + 1);
        reachSquared += reach * reach;
    }
    return std::sqrt(reachSquared);
}

float PostProcess::spreadPixels(int passes) {
    // Variances add: a box as wide as the glow pass's pixel (w^2 / 12), the shrinking's mean of
    // two of them, the nine taps (bloom_blur.frag: 2.68 steps squared) and the bilinear tent
    // that lays the eighth's texels over the window (w^2 / 6).
    constexpr float glowPixel = GlowTargets::kGlowDivisor;
    constexpr float bloomPixel = GlowTargets::kBloomDivisor;
    const float step = blurReach(passes) * bloomPixel;
    const float variance = glowPixel * glowPixel / 12.0f + bloomPixel * bloomPixel / 12.0f +
                           2.68f * step * step + bloomPixel * bloomPixel / 6.0f;
    return std::sqrt(variance);
}

void PostProcess::blur(const GlowTargets& t, int passes) {
    GlProgram* blur = blurProgram();
    if (!ok_ || t.bloomFramebuffer(0) == 0 || blur == nullptr) {
        return;
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    blur->use();
    glUniform1i(blur->uniform("uSource"), 0);
    glViewport(0, 0, t.bloomWidth(), t.bloomHeight());
    const float sx = 1.0f / static_cast<float>(t.bloomWidth());
    const float sy = 1.0f / static_cast<float>(t.bloomHeight());
    // The quality level's passes reach further each (half an eighth's texel per step, then one,
    // then one and a half, as far as a blur at a quarter). Blurs one after another add their
    // spreads' squares, so one pass whose step is the root of their sum spreads the glow as
    // far. It is drawn once, across and then down: on a software rasteriser each draw into
    // another target costs about half a millisecond whatever its size, more than the pixels.
    const float reach = blurReach(passes);
    // Across, from the quarter-size glow: each eighth's texel centre lies between two rows of
    // the quarter's, so its bilinear taps take both rows' mean and the pass shrinks as it blurs.
    glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(1));
    glBindTexture(GL_TEXTURE_2D, t.glowTexture());
    glUniform2f(blur->uniform("uStep"), sx * reach, 0.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(0));
    glBindTexture(GL_TEXTURE_2D, t.bloomTexture(1));
    glUniform2f(blur->uniform("uStep"), 0.0f, sy * reach);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PostProcess::addBloom(const GlowTargets& t, float strength, const Letterbox& box,
                           const ScreenShade& shade) {
    GlProgram* p = addProgram();
    if (!ok_ || p == nullptr || t.bloomTexture(0) == 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(box.x, box.bottom(), box.width, box.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Screen: picture + bloom x (1 - picture). Over a picture that a shade has had laid on
    // (c' = c x keep + add), the bloom beneath the shade is the bloom x (keep + add) plus
    // c' x (1 - bloom), which the blend's constant colour gives.
    glEnable(GL_BLEND);
    glBlendColor(shade.keep + shade.add.x, shade.keep + shade.add.y, shade.keep + shade.add.z,
                 1.0f);
    glBlendFuncSeparate(GL_CONSTANT_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_ZERO, GL_ONE);
    glBindVertexArray(vao_);
    p->use();
    const int across = (box.width + kTilePixels - 1) / kTilePixels;
    const int down = (box.height + kTilePixels - 1) / kTilePixels;
    glUniform1i(p->uniform("uBloom"), 0);
    glUniform2f(p->uniform("uTiles"), static_cast<float>(across), static_cast<float>(down));
    glUniform2f(p->uniform("uTileUv"),
                static_cast<float>(kTilePixels) / static_cast<float>(std::max(box.width, 1)),
                static_cast<float>(kTilePixels) / static_cast<float>(std::max(box.height, 1)));
    glUniform1f(p->uniform("uStrength"), strength);
    glUniform1f(p->uniform("uThreshold"), kBloomThreshold);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.bloomTexture(0));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, across * down);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void PostProcess::compose(const SceneTargets& t, const Letterbox& box, const ScreenShade& shade) {
    const bool sameSize = t.width() == box.width && t.height() == box.height;
    GlProgram* p = composeProgram();
    if (!ok_ || p == nullptr) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(box.x, box.bottom(), box.width, box.height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vao_);
    p->use();
    glUniform1i(p->uniform("uScene"), 0);
    shade.apply(*p);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.colorTexture());
    if (sameSize) {
        glBindSampler(0, nearest_);
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindSampler(0, 0);
    glBindVertexArray(0);
}

}  // namespace ch
