#include "engine/ui/UiRenderer.h"

#include "engine/render/GlApi.h"

#include <cstddef>
#include <memory>

#include "engine/render/GlProgram.h"
#include "engine/render/GpuCache.h"
#include "engine/ui/FontAtlas.h"
#include "platform/Input.h"

namespace ch {

namespace {
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aColor;
layout(location = 6) in float aBorder;
layout(location = 7) in vec4 aBorderColor;
uniform vec2 uCanvasHalf;
out vec2 vUv;
out vec2 vLocal;
out vec2 vHalf;
out vec4 vShape;
out vec4 vColor;
out float vBorder;
out vec4 vBorderColor;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
    vColor = aColor;
    vBorder = aBorder;
    vBorderColor = aBorderColor;
    gl_Position = vec4(aPosition / uCanvasHalf, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 vUv;
in vec2 vLocal;
in vec2 vHalf;
in vec4 vShape;  // radius, thickness, softness, mode
in vec4 vColor;
in float vBorder;
in vec4 vBorderColor;
uniform sampler2D uAtlas;
uniform sampler2D uSprite;
uniform float uPixel;  // canvas units per pixel
layout(location = 0) out vec4 oColor;
float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - r;
}
void main() {
    float mode = vShape.w;
    vec4 color = vColor;
    if (mode > 1.5) {
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d) * 0.6, 0.004);
        float edge = 0.5 - vShape.y;
        color.a *= smoothstep(edge - w, edge + w, d);
    } else {
        float d = roundBox(vLocal, vHalf, vShape.x);
        if (vShape.y > 0.0) {
            d = abs(d + vShape.y * 0.5) - vShape.y * 0.5;
        }
        float s = max(vShape.z, uPixel);
        color.a *= 1.0 - smoothstep(-s * 0.5, s * 0.5, d);
        if (mode > 0.5) {
            color *= texture(uSprite, vUv);
        }
        if (vBorder > 0.0) {
            // The border lies over the fill: "over" with straight alpha.
            float bd = abs(d + vBorder * 0.5) - vBorder * 0.5;
            float ba = vBorderColor.a * (1.0 - smoothstep(-uPixel * 0.5, uPixel * 0.5, bd));
            float a = ba + color.a * (1.0 - ba);
            color.rgb = (vBorderColor.rgb * ba + color.rgb * color.a * (1.0 - ba)) / max(a, 1e-4);
            color.a = a;
        }
    }
    if (color.a <= 0.002) {
        discard;
    }
    oColor = color;
}
)";
}  // namespace

UiRenderer::UiRenderer(GpuCache& cache, FontAtlas& fonts, std::string& error)
    : cache_(cache), fonts_(fonts) {
    auto program = std::make_unique<GlProgram>("ui", kVertex, kFragment, "", error);
    if (!program->valid()) {
        return;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    using V = UiBatch::Vertex;
    const auto stride = static_cast<GLsizei>(sizeof(V));
    auto attrib = [&](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, offsetof(V, x));
    attrib(1, 2, offsetof(V, u));
    attrib(2, 2, offsetof(V, lx));
    attrib(3, 2, offsetof(V, hx));
    attrib(4, 4, offsetof(V, radius));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V, r)));
    attrib(6, 1, offsetof(V, border));
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V, br)));
    glBindVertexArray(0);

    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    const int size = fonts_.atlasSize();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                 fonts_.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    fonts_.markClean();

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    program_ = std::move(program);
}

UiRenderer::~UiRenderer() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &buffer_);
    glDeleteTextures(1, &atlas_);
    glDeleteTextures(1, &white_);
}

void UiRenderer::uploadAtlas() {
    if (!fonts_.dirty()) {
        return;
    }
    const int size = fonts_.atlasSize();
    const int top = fonts_.dirtyTop();
    const int rows = fonts_.dirtyBottom() - top;
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, size, rows, GL_RED, GL_UNSIGNED_BYTE,
                    fonts_.pixels().data() + static_cast<std::ptrdiff_t>(top) * size);
    fonts_.markClean();
}

void UiRenderer::draw(const UiBatch& batch, const Letterbox& box) {
    drawCalls_ = 0;
    if (!ok() || batch.vertices().empty()) {
        return;
    }
    uploadAtlas();
    glViewport(box.x, box.bottom(), box.width, box.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_->use();
    glUniform2f(program_->uniform("uCanvasHalf"), kCanvasWidth * 0.5f, kCanvasHeight * 0.5f);
    glUniform1f(program_->uniform("uPixel"), 1.0f / std::max(box.scale(), 1e-4f));
    glUniform1i(program_->uniform("uAtlas"), 0);
    glUniform1i(program_->uniform("uSprite"), 1);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const std::size_t bytes = batch.vertices().size() * sizeof(UiBatch::Vertex);
    if (bytes > capacity_) {
        capacity_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last frame's draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.vertices().data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    for (const UiBatch::Draw& d : batch.draws()) {
        unsigned int sprite = white_;
        if (d.sprite) {
            sprite = cache_.texture(d.sprite);
            if (sprite == 0) {
                sprite = white_;
            }
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, sprite);
        glActiveTexture(GL_TEXTURE0);
        glDrawArrays(GL_TRIANGLES, d.first, d.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace ch
