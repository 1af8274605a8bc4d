#include "engine/render/PostProcess.h"

#include "engine/render/GlApi.h"

#include <algorithm>

#include "engine/render/GlProgram.h"
#include "engine/render/SceneTargets.h"

namespace ch {

namespace {
constexpr const char* kVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// A 4-tap box of bilinear samples: a 16-texel tent when shrinking by four.
constexpr const char* kDown = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = texture(uSource, vUv + uTexel * vec2(-1.0, -1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(1.0, -1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(-1.0, 1.0)).rgb;
    c += texture(uSource, vUv + uTexel * vec2(1.0, 1.0)).rgb;
    oColor = vec4(c * 0.25, 1.0);
}
)";

// Nine-tap Gaussian in five bilinear samples.
constexpr const char* kBlur = R"(
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = texture(uSource, vUv).rgb * 0.2270270;
    c += texture(uSource, vUv + uStep * 1.3846154).rgb * 0.3162162;
    c += texture(uSource, vUv - uStep * 1.3846154).rgb * 0.3162162;
    c += texture(uSource, vUv + uStep * 3.2307692).rgb * 0.0702703;
    c += texture(uSource, vUv - uStep * 3.2307692).rgb * 0.0702703;
    oColor = vec4(c, 1.0);
}
)";

constexpr const char* kCompose = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomStrength;
layout(location = 0) out vec4 oColor;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    if (uBloomStrength > 0.0) {
        vec3 b = texture(uBloom, vUv).rgb * uBloomStrength;
        // Screen blend: glow lifts dark parts more than bright ones and never clips hard.
        c = 1.0 - (1.0 - c) * (1.0 - b);
    }
    oColor = vec4(c, 1.0);
}
)";

// The bloom alone; the blend does the screen (1 - (1 - scene)(1 - bloom)).
constexpr const char* kAdd = R"(
in vec2 vUv;
uniform sampler2D uBloom;
uniform float uBloomStrength;
layout(location = 0) out vec4 oColor;
void main() {
    oColor = vec4(min(texture(uBloom, vUv).rgb * uBloomStrength, vec3(1.0)), 1.0);
}
)";
}  // namespace

PostProcess::PostProcess(std::string& error) {
    down_ = std::make_unique<GlProgram>("bloom-down", kVertex, kDown, "", error);
    if (!down_->valid()) {
        return;
    }
    blur_ = std::make_unique<GlProgram>("bloom-blur", kVertex, kBlur, "", error);
    if (!blur_->valid()) {
        return;
    }
    compose_ = std::make_unique<GlProgram>("compose", kVertex, kCompose, "", error);
    if (!compose_->valid()) {
        return;
    }
    add_ = std::make_unique<GlProgram>("bloom-add", kVertex, kAdd, "", error);
    if (!add_->valid()) {
        return;
    }
    glGenVertexArrays(1, &vao_);
    ok_ = true;
}

PostProcess::~PostProcess() {
    glDeleteVertexArrays(1, &vao_);
}

void PostProcess::blur(unsigned int source, int width, int height, const SceneTargets& t,
                       int passes) {
    if (!ok_ || t.bloomFramebuffer(0) == 0) {
        return;
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vao_);
    glViewport(0, 0, t.bloomWidth(), t.bloomHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(0));
    down_->use();
    glUniform1i(down_->uniform("uSource"), 0);
    glUniform2f(down_->uniform("uTexel"), 1.0f / static_cast<float>(std::max(width, 1)),
                1.0f / static_cast<float>(std::max(height, 1)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    blur_->use();
    glUniform1i(blur_->uniform("uSource"), 0);
    const float sx = 1.0f / static_cast<float>(t.bloomWidth());
    const float sy = 1.0f / static_cast<float>(t.bloomHeight());
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reaches further: the second is twice as wide.
        const float reach = static_cast<float>(pass + 1);
        glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(1));
        glBindTexture(GL_TEXTURE_2D, t.bloomTexture(0));
        glUniform2f(blur_->uniform("uStep"), sx * reach, 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_FRAMEBUFFER, t.bloomFramebuffer(0));
        glBindTexture(GL_TEXTURE_2D, t.bloomTexture(1));
        glUniform2f(blur_->uniform("uStep"), 0.0f, sy * reach);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void PostProcess::compose(const SceneTargets& t, unsigned int bloom, float strength,
                          const Letterbox& box) {
    if (!ok_) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(box.x, box.bottom(), box.width, box.height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(vao_);
    compose_->use();
    glUniform1i(compose_->uniform("uScene"), 0);
    glUniform1i(compose_->uniform("uBloom"), 1);
    glUniform1f(compose_->uniform("uBloomStrength"), bloom != 0 ? strength : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.colorTexture());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void PostProcess::addBloom(unsigned int bloom, float strength, const Letterbox& box) {
    if (!ok_ || bloom == 0) {
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(box.x, box.bottom(), box.width, box.height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
    glBindVertexArray(vao_);
    add_->use();
    glUniform1i(add_->uniform("uBloom"), 0);
    glUniform1f(add_->uniform("uBloomStrength"), strength);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bloom);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace ch
