#include "engine/render/SceneRenderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlProgram.h"
#include "engine/render/SkyRenderer.h"
#include "engine/scene/EngineScene.h"
#include "platform/Camera.h"
#include "platform/Game.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/RenderSettings.h"
#include "platform/SceneObject.h"
#include "platform/TrailRenderer.h"

namespace ch {

namespace {

// ---------------------------------------------------------------------------------------------
// Shaders. Bodies stay within GLSL ES 3.00 (the preamble adds the version line).

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in float aGlow;
layout(location = 4) in vec3 iPosition;
layout(location = 5) in vec4 iRotation;
layout(location = 6) in vec3 iScale;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec2 iUvOffset;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out float vGlow;
out vec4 vColor;
out vec4 vEmission;
vec3 rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = iPosition + rotate(iRotation, aPosition * iScale);
    vWorld = world;
    vNormal = rotate(iRotation, aNormal / max(abs(iScale), vec3(1e-4)));
    vUv = aUv + iUvOffset;
    vGlow = aGlow;
    vColor = iColor;
    vEmission = iEmission;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in float vGlow;
in vec4 vColor;
in vec4 vEmission;
uniform sampler2D uTexture;
uniform sampler2D uEmissionMap;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uUnlit;
uniform float uTextured;
uniform float uMapped;
void main() {
    // Sampling costs a software renderer dearly; skip it for materials without pictures.
    vec4 base = uTextured > 0.5 ? vColor * texture(uTexture, vUv) : vColor;
    vec3 emission = vEmission.rgb * max(vGlow, vEmission.a);
    if (uMapped > 0.5) {
        emission += texture(uEmissionMap, vUv).rgb;
    }
    vec3 color = base.rgb;
    if (uUnlit < 0.5) {
        vec3 n = normalize(vNormal);
        // Wrapped diffuse, squared: the side away from the light stays readable at night and
        // the shading has no crease where the light ends.
        float w = dot(n, uToLight) * 0.5 + 0.5;
        float ndl = w * w;
        color = base.rgb * (uAmbient + uLightColor * ndl);
#ifdef DETAIL
        vec3 v = normalize(uEye - vWorld);
        vec3 h = normalize(uToLight + v);
        float spec = pow(max(dot(n, h), 0.0), 48.0);
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
        color += uLightColor * spec * 0.45 + (vEmission.rgb * 0.6 + uAmbient * 0.5) * rim * 0.5;
#endif
    }
    color += emission;
    float fog = clamp((distance(uEye, vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    writeOutputs(vec4(mix(color, uFogColor, fog), base.a), vec4(emission * (1.0 - fog), base.a));
}
)";

constexpr const char* kTrailVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec2 uUvOffset;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv + uUvOffset;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

constexpr const char* kTrailFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform vec3 uEmission;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
void main() {
    vec4 c = vColor * uTint * texture(uTexture, vUv);
    // Soft edges across the ribbon.
    float edge = smoothstep(0.0, 0.18, vUv.y) * smoothstep(1.0, 0.82, vUv.y);
    c.a *= edge;
    vec3 rgb = c.rgb + uEmission;
    float fog = clamp((distance(uEye, vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    writeOutputs(vec4(mix(rgb, uFogColor, fog), c.a), vec4(rgb * 0.55 * (1.0 - fog), c.a));
}
)";

constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 1 ? 1.0 : -1.0, (gl_VertexID & 2) == 2 ? 1.0 : -1.0);
    vec3 world = iPositionSize.xyz + (uRight * corner.x + uUp * corner.y) * iPositionSize.w;
    vCorner = corner;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    float a = exp(-r2 * 3.5) * (1.0 - smoothstep(0.7, 1.0, r2)) * vColor.a;
    vec3 rgb = vColor.rgb * a;
    writeOutputs(vec4(rgb, a), vec4(rgb * 0.9, a));
}
)";

unsigned int solidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t px[4] = {r, g, b, a};
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

Vec3 rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

void setVec3(int location, Vec3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}

// The default sky when a scene sets none.
const SkyMaterial kDefaultSky{};

struct FrustumPlanes {
    glm::vec4 planes[6];
    bool sphereOutside(Vec3 c, float r) const {
        for (const glm::vec4& p : planes) {
            if (glm::dot(Vec3(p), c) + p.w < -r) {
                return true;
            }
        }
        return false;
    }
    static FrustumPlanes of(const glm::mat4& m) {
        // Rows of the combined matrix (Gribb and Hartmann).
        const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        FrustumPlanes f{{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2}};
        for (glm::vec4& p : f.planes) {
            p /= glm::length(Vec3(p));
        }
        return f;
    }
};

}  // namespace

SceneRenderer::SceneRenderer(GpuCache& cache, std::string& error) : cache_(cache) {
    for (int detailed = 0; detailed < 2; ++detailed) {
        for (int o = 0; o < 3; ++o) {
            std::string defines = outputDefines(static_cast<DrawOutput>(o));
            if (detailed != 0) {
                defines += "#define DETAIL 1\n";
            }
            auto& slot = mesh_[detailed][o];
            slot = std::make_unique<GlProgram>("mesh", kMeshVertex, withOutputs(kMeshFragment),
                                               defines, error);
            if (!slot->valid()) {
                return;
            }
        }
    }
    for (int o = 0; o < 3; ++o) {
        const std::string defines = outputDefines(static_cast<DrawOutput>(o));
        trail_[o] = std::make_unique<GlProgram>("trail", kTrailVertex, withOutputs(kTrailFragment),
                                                defines, error);
        particle_[o] = std::make_unique<GlProgram>("particle", kParticleVertex,
                                                   withOutputs(kParticleFragment), defines, error);
        if (!trail_[o]->valid() || !particle_[o]->valid()) {
            return;
        }
    }
    sky_ = std::make_unique<SkyRenderer>(error);
    if (!sky_->ok()) {
        return;
    }
    glGenBuffers(1, &instanceBuffer_);

    glGenVertexArrays(1, &trailVao_);
    glGenBuffers(1, &trailBuffer_);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailBuffer_);
    const auto ts = static_cast<GLsizei>(sizeof(TrailVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ts,
                          reinterpret_cast<const void*>(offsetof(TrailVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ts,
                          reinterpret_cast<const void*>(offsetof(TrailVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ts,
                          reinterpret_cast<const void*>(offsetof(TrailVertex, color)));

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleBuffer_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);

    white_ = solidTexture(255, 255, 255, 255);
    black_ = solidTexture(0, 0, 0, 255);
    ok_ = true;
}

SceneRenderer::~SceneRenderer() {
    glDeleteVertexArrays(1, &trailVao_);
    glDeleteVertexArrays(1, &particleVao_);
    const GLuint buffers[] = {instanceBuffer_, trailBuffer_, particleBuffer_};
    glDeleteBuffers(3, buffers);
    const GLuint textures[] = {white_, black_};
    glDeleteTextures(2, textures);
}

void SceneRenderer::prepare(const EngineScene& scene, const QualityPreset& quality, float aspect,
                            float gameSeconds, float gameDelta) {
    stats_ = Stats{};
    quality_ = &quality;
    gameSeconds_ = gameSeconds;
    if (!ok_) {
        return;
    }
    const std::vector<SceneObject*> objects = scene.objects();

    // The first live camera and light.
    const Camera* camera = nullptr;
    const Light* light = nullptr;
    for (const SceneObject* o : objects) {
        if (camera != nullptr && light != nullptr) {
            break;
        }
        if (camera == nullptr) {
            if (const auto* c = o->get<Camera>(); c != nullptr && c->isLive()) {
                camera = c;
            }
        }
        if (light == nullptr) {
            if (const auto* l = o->get<Light>(); l != nullptr && l->isLive()) {
                light = l;
            }
        }
    }
    Quat camRotation(1.0f, 0.0f, 0.0f, 0.0f);
    float nearClip = 0.1f;
    float farClip = 400.0f;
    float fieldOfView = 60.0f;
    eye_ = Vec3(0.0f, 2.0f, -8.0f);
    fogStart_ = 60.0f;
    fogEnd_ = 220.0f;
    if (camera != nullptr) {
        eye_ = camera->object().position();
        camRotation = camera->object().rotation();
        fieldOfView = camera->fieldOfView;
        nearClip = camera->nearClip;
        farClip = camera->farClip;
        fogStart_ = camera->fogStart;
        fogEnd_ = camera->fogEnd;
    }
    // Camera space: +x right, +y up, +z forward (left-handed), so the projection is the
    // left-handed one and +x lands on the right of the screen.
    const glm::mat4 rotation = glm::mat4_cast(camRotation);
    const glm::mat4 view = glm::transpose(rotation) * glm::translate(glm::mat4(1.0f), -eye_);
    const glm::mat4 projection =
        glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
    viewProj_ = projection * view;
    skyRotationProjection_ = projection * glm::transpose(rotation);
    cameraRight_ = camRotation * Vec3(1.0f, 0.0f, 0.0f);
    cameraUp_ = camRotation * Vec3(0.0f, 1.0f, 0.0f);
    const Vec3 forward = camRotation * Vec3(0.0f, 0.0f, 1.0f);

    if (light != nullptr) {
        toLight_ = -(light->object().rotation() * Vec3(0.0f, 0.0f, 1.0f));
        lightColor_ = rgb(light->color) * light->intensity;
        ambient_ = rgb(light->ambient);
    } else {
        toLight_ = glm::normalize(Vec3(0.3f, 1.0f, -0.4f));
        lightColor_ = Vec3(0.8f);
        ambient_ = Vec3(0.3f);
    }

    const RenderSettings& settings = scene.game().render();
    skyMaterial_ = settings.sky() != nullptr ? settings.sky() : &kDefaultSky;
    fogColor_ = rgb(skyMaterial_->horizon) * 0.85f + rgb(skyMaterial_->ground) * 0.15f;

    // Meshes: gather, cull, sort into batches.
    const FrustumPlanes frustum = FrustumPlanes::of(viewProj_);
    pending_.clear();
    for (const SceneObject* o : objects) {
        const MeshRenderer* r = o->get<MeshRenderer>();
        if (r == nullptr || !r->mesh || r->mesh->indices.empty() || !r->isLive()) {
            continue;
        }
        const Vec3 position = o->position();
        const Vec3 scale = o->lossyScale();
        const GpuMesh& mesh = cache_.mesh(r->mesh);
        const float radius =
            mesh.radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        const float depth = glm::dot(position - eye_, forward);
        if (frustum.sphereOutside(position, radius) || depth - radius > fogEnd_) {
            ++stats_.culled;
            continue;
        }
        const Material& m = r->material;
        const Quat q = o->rotation();
        Pending p{&mesh,
                  cache_.texture(m.texture),
                  cache_.texture(m.emissionMap),
                  m.unlit,
                  m.transparent || m.color.a < 1.0f,
                  depth,
                  {{position.x, position.y, position.z},
                   {q.x, q.y, q.z, q.w},
                   {scale.x, scale.y, scale.z},
                   {m.color.r, m.color.g, m.color.b, m.color.a},
                   {m.emission.r, m.emission.g, m.emission.b, m.emissionFill},
                   {m.uvScroll.x * gameSeconds, m.uvScroll.y * gameSeconds}}};
        if (p.texture == 0) {
            p.texture = white_;
        }
        if (p.emissionMap == 0) {
            p.emissionMap = black_;
        }
        pending_.push_back(p);
    }
    auto key = [](const Pending& p) {
        return std::tuple(p.mesh, p.texture, p.emissionMap, p.unlit);
    };
    std::stable_sort(pending_.begin(), pending_.end(), [&](const Pending& a, const Pending& b) {
        if (a.transparent != b.transparent) {
            return !a.transparent;
        }
        if (a.transparent) {
            return a.depth > b.depth;  // far to near
        }
        return key(a) < key(b);
    });
    instances_.clear();
    opaque_.clear();
    transparent_.clear();
    for (const Pending& p : pending_) {
        std::vector<Batch>& list = p.transparent ? transparent_ : opaque_;
        if (list.empty() || list.back().mesh != p.mesh || list.back().texture != p.texture ||
            list.back().emissionMap != p.emissionMap || list.back().unlit != p.unlit) {
            list.push_back({p.mesh, p.texture, p.emissionMap, p.unlit,
                            static_cast<int>(instances_.size()), 0});
        }
        ++list.back().count;
        instances_.push_back(p.instance);
    }
    stats_.instances = static_cast<int>(instances_.size());
    if (!instances_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                     instances_.data(), GL_STREAM_DRAW);
    }

    prepareTrails(scene, quality, gameSeconds);
    // A new scene starts its clock again: the old one's bursts end with it.
    if (gameSeconds < lastGameSeconds_) {
        particles_.clear();
    }
    particles_.update(gameDelta);
    prepareParticles();
    lastGameSeconds_ = gameSeconds;
}

void SceneRenderer::render(DrawOutput output, float realSeconds) {
    if (!ok_ || quality_ == nullptr) {
        return;
    }
    const int o = static_cast<int>(output);
    // The sky first: it covers every pixel, so only depth needs clearing.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    sky_->draw(*skyMaterial_, {skyRotationProjection_, viewProj_, eye_, viewport[2], viewport[3]},
               *quality_, output, realSeconds);
    stats_.drawCalls += sky_->drawCalls();

    GlProgram& program = *mesh_[quality_->detailedShading ? 1 : 0][o];
    program.use();
    glUniformMatrix4fv(program.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    setVec3(program.uniform("uToLight"), toLight_);
    setVec3(program.uniform("uLightColor"), lightColor_);
    setVec3(program.uniform("uAmbient"), ambient_);
    setVec3(program.uniform("uEye"), eye_);
    setVec3(program.uniform("uFogColor"), fogColor_);
    glUniform2f(program.uniform("uFog"), fogStart_, fogEnd_);
    glUniform1i(program.uniform("uTexture"), 0);
    glUniform1i(program.uniform("uEmissionMap"), 1);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counterclockwise seen from outside in right-handed terms; in this
    // left-handed world that is clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    drawBatches(program, opaque_);

    // Ribbons, see-through meshes and sparks: blended, depth-tested, not depth-written.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawTrails(output);
    if (!transparent_.empty()) {
        glEnable(GL_CULL_FACE);
        program.use();
        drawBatches(program, transparent_);
    }
    drawParticles(output);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void SceneRenderer::drawBatches(GlProgram& program, const std::vector<Batch>& batches) {
    const int unlit = program.uniform("uUnlit");
    const int textured = program.uniform("uTextured");
    const int mapped = program.uniform("uMapped");
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (const Batch& b : batches) {
        glBindVertexArray(b.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(Instance);
        auto attrib = [&](GLuint index, GLint size, std::size_t offset) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + offset));
            glVertexAttribDivisor(index, 1);
        };
        attrib(4, 3, offsetof(Instance, position));
        attrib(5, 4, offsetof(Instance, rotation));
        attrib(6, 3, offsetof(Instance, scale));
        attrib(7, 4, offsetof(Instance, color));
        attrib(8, 4, offsetof(Instance, emission));
        attrib(9, 2, offsetof(Instance, uvOffset));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, b.emissionMap);
        glActiveTexture(GL_TEXTURE0);
        glUniform1f(unlit, b.unlit ? 1.0f : 0.0f);
        glUniform1f(textured, b.texture != white_ ? 1.0f : 0.0f);
        glUniform1f(mapped, b.emissionMap != black_ ? 1.0f : 0.0f);
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                b.count);
        ++stats_.drawCalls;
    }
}

void SceneRenderer::prepareTrails(const EngineScene& scene, const QualityPreset& quality,
                                  float gameSeconds) {
    // A new scene starts its clock again: every ribbon of the old one is gone.
    if (gameSeconds < lastGameSeconds_) {
        trails_.clear();
    }
    for (auto& [key, state] : trails_) {
        state.seen = false;
    }
    trailVertices_.clear();
    trailDraws_.clear();
    for (const SceneObject* o : scene.objects()) {
        const TrailRenderer* t = o->get<TrailRenderer>();
        if (t == nullptr || !t->isLive()) {
            continue;
        }
        TrailState& state = trails_[t];
        if (state.objectId != o->id()) {
            state = TrailState{};
            state.objectId = o->id();
        }
        state.seen = true;
        const float life = t->time * quality.trailLength;
        state.ribbon.update(o->position(), gameSeconds, life, quality.trailSpacing);
        const auto& texture = t->material.texture;
        // A flag keeps its proportions: one picture per (width x aspect) of path.
        const float aspect =
            texture && texture->height > 0
                ? static_cast<float>(texture->width) / static_cast<float>(texture->height)
                : 1.0f;
        const std::size_t first = trailVertices_.size();
        state.ribbon.build(*t, eye_, gameSeconds, life,
                           std::max(t->startWidth, 0.05f) * aspect * 1.2f, trailVertices_);
        const std::size_t count = trailVertices_.size() - first;
        if (count < 4) {
            trailVertices_.resize(first);
            continue;
        }
        const unsigned int tex = cache_.texture(texture);
        trailDraws_.push_back({t->material, tex != 0 ? tex : white_, static_cast<int>(first),
                               static_cast<int>(count)});
        stats_.trailVertices += static_cast<int>(count);
    }
    std::erase_if(trails_, [](const auto& entry) { return !entry.second.seen; });
    if (!trailVertices_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, trailBuffer_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(trailVertices_.size() * sizeof(TrailVertex)),
                     trailVertices_.data(), GL_STREAM_DRAW);
    }
}

void SceneRenderer::drawTrails(DrawOutput output) {
    if (trailDraws_.empty()) {
        return;
    }
    GlProgram& p = *trail_[static_cast<int>(output)];
    p.use();
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    setVec3(p.uniform("uEye"), eye_);
    setVec3(p.uniform("uFogColor"), fogColor_);
    glUniform2f(p.uniform("uFog"), fogStart_, fogEnd_);
    glUniform1i(p.uniform("uTexture"), 0);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(trailVao_);
    for (const TrailDraw& d : trailDraws_) {
        const Material& m = d.material;
        glUniform4f(p.uniform("uTint"), m.color.r, m.color.g, m.color.b, m.color.a);
        glUniform3f(p.uniform("uEmission"), m.emission.r * m.emissionFill,
                    m.emission.g * m.emissionFill, m.emission.b * m.emissionFill);
        glUniform2f(p.uniform("uUvOffset"), m.uvScroll.x * gameSeconds_,
                    m.uvScroll.y * gameSeconds_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, d.texture);
        glDrawArrays(GL_TRIANGLE_STRIP, d.first, d.count);
        ++stats_.drawCalls;
    }
}

void SceneRenderer::prepareParticles() {
    const auto& all = particles_.particles();
    stats_.particles = static_cast<int>(all.size());
    particleData_.clear();
    if (all.empty()) {
        return;
    }
    particleData_.reserve(all.size() * 8);
    for (const ParticleSystem::Particle& particle : all) {
        const ParticleSystem::Sprite s = ParticleSystem::spriteOf(particle);
        particleData_.insert(particleData_.end(), {s.position.x, s.position.y, s.position.z, s.size,
                                                   s.color.r, s.color.g, s.color.b, s.color.a});
    }
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleData_.size() * sizeof(float)),
                 particleData_.data(), GL_STREAM_DRAW);
}

void SceneRenderer::drawParticles(DrawOutput output) {
    if (particleData_.empty()) {
        return;
    }
    GlProgram& p = *particle_[static_cast<int>(output)];
    p.use();
    glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    setVec3(p.uniform("uRight"), cameraRight_);
    setVec3(p.uniform("uUp"), cameraUp_);
    glBindVertexArray(particleVao_);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleData_.size() / 8));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++stats_.drawCalls;
}

}  // namespace ch
