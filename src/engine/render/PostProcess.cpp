#include "engine/render/PostProcess.h"

#include "engine/render/GlApi.h"

#include <algorithm>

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
                            {ProgramCache::Kind::BloomBlur, "bloom_blur.frag"},
                            {ProgramCache::Kind::Compose, "compose.frag"},
                            {ProgramCache::Kind::BloomAdd, "bloom_add.frag"}};
enum PassIndex { kDown = 0, kBlur = 1, kCompose = 2, kAdd = 3 };
}  // namespace

PostProcess::PostProcess(ProgramCache& programs) : programs_(programs) {
    glGenVertexArrays(1, &vao_);
    ok_ = true;
}

GlProgram* PostProcess::program(int kind) {
    const Pass& p = kPasses[kind];
    return programs_.get(p.kind, 0, {"fullscreen.vert", p.fragmentFile});
}

void PostProcess::compileAll() {
    for (int i = 0; i < 4; ++i) {
        program(i);
    }
}

PostProcess::~PostProcess() {
    glDeleteVertexArrays(1, &vao_);
}

void PostProcess::blur(unsigned int source, int width, int height, const SceneTargets& t,
                       int passes) {
    GlProgram* down = program(kDown);
    GlProgram* blur = program(kBlur);
    if (!ok_ || t.bloomFramebuffer(0) == 0 || down == nullptr || blur == nullptr) {
        return;
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vao_);
    glViewport(0, 0, t.bloomWidth(), t.bloomHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(0));
    down->use();
    glUniform1i(down->uniform("uSource"), 0);
    glUniform2f(down->uniform("uTexel"), 1.0f / static_cast<float>(std::max(width, 1)),
                1.0f / static_cast<float>(std::max(height, 1)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    blur->use();
    glUniform1i(blur->uniform("uSource"), 0);
    const float sx = 1.0f / static_cast<float>(t.bloomWidth());
    const float sy = 1.0f / static_cast<float>(t.bloomHeight());
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reaches further: the second is twice as wide.
        const float reach = static_cast<float>(pass + 1);
        glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(1));
        glBindTexture(GL_TEXTURE_2D, t.bloomTexture(0));
        glUniform2f(blur->uniform("uStep"), sx * reach, 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(0));
        glBindTexture(GL_TEXTURE_2D, t.bloomTexture(1));
        glUniform2f(blur->uniform("uStep"), 0.0f, sy * reach);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PostProcess::compose(const SceneTargets& t, unsigned int bloom, float strength,
                          const Letterbox& box) {
    GlProgram* p = program(kCompose);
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
    glUniform1f(p->uniform("uBloomStrength"), bloom != 0 ? strength : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.colorTexture());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void PostProcess::addBloom(unsigned int bloom, float strength, const Letterbox& box) {
    GlProgram* p = program(kAdd);
    if (!ok_ || bloom == 0 || p == nullptr) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(box.x, box.bottom(), box.width, box.height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
    glBindVertexArray(vao_);
    p->use();
    glUniform1i(p->uniform("uBloom"), 0);
    glUniform1f(p->uniform("uBloomStrength"), strength);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bloom);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace ch
