#include "engine/render/PostProcess.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GlProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/SceneTargets.h"

namespace ch {

namespace {
// The passes' programs, by ProgramCache kind.
struct Pass {
    ProgramCache::Kind kind;
    const char* fragmentFile;
};
constexpr Pass kPasses[] = {{ProgramCache::Kind::BloomDown, "bloom_down.frag"},
                            {ProgramCache::Kind::BloomBlur, "bloom_blur.frag"}};
enum PassIndex { kDown = 0, kBlur = 1 };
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

GlProgram* PostProcess::composeProgram(std::uint32_t variant) {
    return programs_.get(ProgramCache::Kind::Compose, variant, {"fullscreen.vert", "compose.frag"},
                         [variant] {
                             std::string defines;
                             if ((variant & 1u) != 0) {
                                 defines += "#define BLOOM 1\n";
                             }
                             return defines;
                         });
}

GlProgram* PostProcess::program(int kind) {
    const Pass& p = kPasses[kind];
    return programs_.get(p.kind, 0, {"fullscreen.vert", p.fragmentFile});
}

void PostProcess::compileAll() {
    for (int i = 0; i < 2; ++i) {
        program(i);
    }
    for (std::uint32_t v = 0; v < 2; ++v) {
        composeProgram(v);
    }
}

PostProcess::~PostProcess() {
    glDeleteSamplers(1, &nearest_);
    glDeleteVertexArrays(1, &vao_);
}

void PostProcess::blur(const SceneTargets& t, int passes) {
    GlProgram* down = program(kDown);
    GlProgram* blur = program(kBlur);
    if (!ok_ || t.bloomFramebuffer(0) == 0 || down == nullptr || blur == nullptr) {
        return;
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    down->use();
    glUniform1i(down->uniform("uSource"), 0);
    // Full size to an eighth in one draw (another target costs more than the taps).
    glViewport(0, 0, t.bloomWidth(0), t.bloomHeight(0));
    glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(0));
    glUniform2f(down->uniform("uTexel"), 1.0f / static_cast<float>(t.width()),
                1.0f / static_cast<float>(t.height()));
    glBindTexture(GL_TEXTURE_2D, t.glowTexture());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    blur->use();
    glUniform1i(blur->uniform("uSource"), 0);
    const float sx = 1.0f / static_cast<float>(t.bloomWidth(0));
    const float sy = 1.0f / static_cast<float>(t.bloomHeight(0));
    // The quality level's passes reach further each (half an eighth's texel per step, then one,
    // then one and a half, as far as a blur at a quarter). Blurs one after another add their
    // spreads' squares, so one pass whose step is the root of their sum spreads the glow as
    // far. It is drawn once, across and then down: on a software rasteriser each draw into
    // another target costs about half a millisecond whatever its size, more than the pixels.
    float reachSquared = 0.0f;
    for (int pass = 0; pass < passes; ++pass) {
        const float reach = 0.5f * static_cast<float>(pass + 1);
        reachSquared += reach * reach;
    }
    const float reach = std::sqrt(reachSquared);
    glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(1));
    glBindTexture(GL_TEXTURE_2D, t.bloomTexture(0));
    glUniform2f(blur->uniform("uStep"), sx * reach, 0.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(0));
    glBindTexture(GL_TEXTURE_2D, t.bloomTexture(1));
    glUniform2f(blur->uniform("uStep"), 0.0f, sy * reach);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PostProcess::compose(const SceneTargets& t, unsigned int bloom, float strength,
                          const Letterbox& box, const ScreenShade& shade) {
    const bool sameSize = t.width() == box.width && t.height() == box.height;
    GlProgram* p = composeProgram(bloom != 0 ? 1u : 0u);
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
    glUniform1i(p->uniform("uBloom"), 1);
    glUniform1f(p->uniform("uBloomStrength"), strength);
    shade.apply(*p);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom);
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
