#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <tuple>

#include "bridge/GlmBridge.h"
#include "engine/scene/EngineScene.h"
#include "engine/window/Letterbox.h"
#include "platform/Camera.h"
#include "platform/Game.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/RenderSettings.h"
#include "platform/SceneObject.h"
#include "platform/TrailRenderer.h"

namespace ch {

namespace {

// The sky when a scene sets none.
const SkyMaterial kDefaultSky{};

Vec3 rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

struct FrustumPlanes {
    glm::vec4 planes[6];
    bool sphereOutside(Vec3 c, float r) const {
        for (const glm::vec4& p : planes) {
            if (glm::dot(glm::vec3(p), toGlm(c)) + p.w < -r) {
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
            p /= glm::length(glm::vec3(p));
        }
        return f;
    }
};

bool sameBatch(const DrawList::Batch& b, const std::shared_ptr<const MeshData>* mesh,
               const std::shared_ptr<const TextureData>* texture,
               const std::shared_ptr<const TextureData>* emissionMap, unsigned features) {
    auto same = [](const auto* a, const auto* b) {
        return (a == nullptr ? nullptr : a->get()) == (b == nullptr ? nullptr : b->get());
    };
    return b.mesh->get() == mesh->get() && same(b.texture, texture) &&
           same(b.emissionMap, emissionMap) && b.features == features;
}

const void* key(const std::shared_ptr<const TextureData>* t) {
    return t == nullptr ? nullptr : t->get();
}

}  // namespace

void DrawList::clearTrails() {
    trailStates_.clear();
    // Meshes of the old scene that nobody holds any more.
    std::erase_if(bounds_, [](const auto& entry) { return entry.second.source.expired(); });
}

float DrawList::radiusOf(const std::shared_ptr<const MeshData>& mesh) {
    auto [it, added] = bounds_.try_emplace(mesh.get());
    MeshBounds& b = it->second;
    // An expired entry is an old mesh whose address a new one has taken.
    if (added || b.source.expired()) {
        b.source = mesh;
        b.radius = 0.0f;
        for (const MeshVertex& v : mesh->vertices) {
            b.radius = std::max(b.radius, glm::length(toGlm(v.position)));
        }
    }
    return b.radius;
}

void DrawList::build(const EngineScene& scene, const QualityPreset& quality, float aspect,
                     float gameSeconds, const ParticleSystem& particles, float viewPixelsHigh) {
    stats_ = Stats{};
    gameSeconds_ = gameSeconds;

    // The one walk of the scene's objects: the first live camera and light, every live mesh
    // and trail (in creation order).
    const Camera* camera = nullptr;
    const Light* light = nullptr;
    liveMeshes_.clear();
    liveTrails_.clear();
    for (const auto& object : scene.held()) {
        if (object->destroyed()) {
            continue;
        }
        for (const auto& component : object->components()) {
            const Component* c = component.get();
            if (c->removed()) {
                continue;
            }
            if (const auto* m = dynamic_cast<const MeshRenderer*>(c)) {
                if (m->mesh && !m->mesh->indices.empty() && m->isLive()) {
                    liveMeshes_.push_back(m);
                }
            } else if (const auto* t = dynamic_cast<const TrailRenderer*>(c)) {
                if (t->isLive()) {
                    liveTrails_.push_back(t);
                }
            } else if (const auto* cam = dynamic_cast<const Camera*>(c)) {
                if (camera == nullptr && cam->isLive()) {
                    camera = cam;
                }
            } else if (const auto* l = dynamic_cast<const Light*>(c)) {
                if (light == nullptr && l->isLive()) {
                    light = l;
                }
            }
        }
    }
    setView(camera, light, scene, aspect);
    gatherMeshes(quality.coarseOutlinePixels, viewPixelsHigh);
    batch();

    for (auto& [renderer, state] : trailStates_) {
        state.seen = false;
    }
    trails_.clear();
    trailVertices_.clear();
    for (const TrailRenderer* t : liveTrails_) {
        buildTrail(*t, quality);
    }
    std::erase_if(trailStates_, [](const auto& entry) { return !entry.second.seen; });
    buildSprites(particles, quality);
}

void DrawList::setView(const Camera* camera, const Light* light, const EngineScene& scene,
                       float aspect) {
    View& v = view_;
    Quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    float nearClip = 0.1f;
    float farClip = 400.0f;
    float fieldOfView = 60.0f;
    v.eye = Vec3(0.0f, 2.0f, -8.0f);
    v.fogStart = 60.0f;
    v.fogEnd = 220.0f;
    if (camera != nullptr) {
        v.eye = camera->object().position();
        rotation = camera->object().rotation();
        // The camera's angle is the canvas's (9:16): a taller window sees more above and below.
        fieldOfView = fieldOfViewFor(camera->fieldOfView, aspect);
        nearClip = camera->nearClip;
        farClip = camera->farClip;
        v.fogStart = camera->fogStart;
        v.fogEnd = camera->fogEnd;
    }
    // Camera space: +x right, +y up, +z forward (left-handed), so the projection is the
    // left-handed one and +x lands on the right of the screen.
    const glm::mat4 turn = glm::mat4_cast(toGlm(rotation));
    const glm::mat4 view = glm::transpose(turn) * glm::translate(glm::mat4(1.0f), toGlm(-v.eye));
    const glm::mat4 projection =
        glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
    v.viewProjection = projection * view;
    v.projectionScale = Vec2(projection[0][0], projection[1][1]);
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.skyRotationProjection = projection * glm::transpose(turn);
    v.right = rotation * Vec3(1.0f, 0.0f, 0.0f);
    v.up = rotation * Vec3(0.0f, 1.0f, 0.0f);
    v.forward = rotation * Vec3(0.0f, 0.0f, 1.0f);

    if (light != nullptr) {
        v.toLight = -(light->object().rotation() * Vec3(0.0f, 0.0f, 1.0f));
        v.lightColor = rgb(light->color) * light->intensity;
        v.ambient = rgb(light->ambient);
    } else {
        v.toLight = fromGlm(glm::normalize(glm::vec3(0.3f, 1.0f, -0.4f)));
        v.lightColor = Vec3(0.8f);
        v.ambient = Vec3(0.3f);
    }
    const RenderSettings& settings = scene.game().render();
    v.sky = settings.sky() != nullptr ? settings.sky() : &kDefaultSky;
    v.fogColor = rgb(v.sky->horizon) * 0.85f + rgb(v.sky->ground) * 0.15f;
}

void DrawList::gatherMeshes(float coarseOutlinePixels, float viewPixelsHigh) {
    const FrustumPlanes frustum = FrustumPlanes::of(view_.viewProjection);
    pending_.clear();
    int order = 0;
    for (const MeshRenderer* r : liveMeshes_) {
        const SceneObject& o = r->object();
        const Vec3 position = o.position();
        const Vec3 scale = o.lossyScale();
        const float radius =
            radiusOf(r->mesh) * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        const float depth = dot(position - view_.eye, view_.forward);
        // Outside the view, or wholly beyond the fog (where it would only show the fog colour).
        if (frustum.sphereOutside(position, radius) || depth - radius > view_.fogEnd) {
            ++stats_.culled;
            continue;
        }
        // The coarse version while its outline strays from the fine one's by no more than the
        // quality level allows, reckoned on the mesh's radius in pixels at its depth.
        const std::shared_ptr<const MeshData>* mesh = &r->mesh;
        if (const MeshData& fine = *r->mesh;
            fine.coarse && !fine.coarse->indices.empty() && viewPixelsHigh > 0.0f) {
            const float pixelsPerUnit =
                view_.projectionScale.y * 0.5f * viewPixelsHigh / std::max(depth, view_.nearClip);
            if (radius * pixelsPerUnit * fine.coarseError <= coarseOutlinePixels) {
                mesh = &fine.coarse;
                ++stats_.coarse;
            }
        }
        const Material& m = r->material;
        const Quat q = o.rotation();
        unsigned features = 0;
        if (m.texture) {
            features |= kTextured;
        }
        if (m.emissionMap) {
            features |= kEmissionMapped;
        }
        if (m.unlit) {
            features |= kUnlit;
        }
        pending_.push_back({mesh,
                            m.texture ? &m.texture : nullptr,
                            m.emissionMap ? &m.emissionMap : nullptr,
                            features,
                            m.transparent || m.color.a < 1.0f,
                            depth,
                            order++,
                            {{position.x, position.y, position.z},
                             {q.x, q.y, q.z, q.w},
                             {scale.x, scale.y, scale.z},
                             {m.color.r, m.color.g, m.color.b, m.color.a},
                             {m.emission.r, m.emission.g, m.emission.b, m.emissionFill},
                             {m.uvScroll.x * gameSeconds_, m.uvScroll.y * gameSeconds_}}});
    }
}

void DrawList::batch() {
    // Opaque first, grouped by program, mesh and textures, each group front to back (so the
    // depth test turns away what lies behind); then the see-through ones back to front.
    std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
        if (a.transparent != b.transparent) {
            return !a.transparent;
        }
        if (a.transparent) {
            return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
        }
        const auto ka = std::tuple(a.features, a.mesh->get(), key(a.texture), key(a.emissionMap));
        const auto kb = std::tuple(b.features, b.mesh->get(), key(b.texture), key(b.emissionMap));
        if (ka != kb) {
            return ka < kb;
        }
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    instances_.clear();
    opaque_.clear();
    transparent_.clear();
    for (const Pending& p : pending_) {
        std::vector<Batch>& list = p.transparent ? transparent_ : opaque_;
        if (list.empty() || !sameBatch(list.back(), p.mesh, p.texture, p.emissionMap, p.features)) {
            list.push_back({p.mesh, p.texture, p.emissionMap, p.features,
                            static_cast<int>(instances_.size()), 0, p.depth});
        }
        Batch& b = list.back();
        ++b.count;
        b.nearest = std::min(b.nearest, p.depth);
        instances_.push_back(p.instance);
    }
    // Batches whose nearest instance is nearer go first.
    std::sort(opaque_.begin(), opaque_.end(), [](const Batch& a, const Batch& b) {
        return a.nearest != b.nearest ? a.nearest < b.nearest : a.first < b.first;
    });
    stats_.instances = static_cast<int>(instances_.size());
}

void DrawList::buildTrail(const TrailRenderer& t, const QualityPreset& quality) {
    const SceneObject& o = t.object();
    TrailState& state = trailStates_[&t];
    if (state.objectId != o.id()) {
        state = TrailState{};
        state.objectId = o.id();
    }
    state.seen = true;
    const float life = t.time * quality.trailLength;
    state.ribbon.update(o.position(), gameSeconds_, life, quality.trailSpacing);
    const auto& texture = t.material.texture;
    // A flag keeps its proportions: one picture per (width x aspect) of path.
    const float aspect = texture && texture->height > 0 ? static_cast<float>(texture->width) /
                                                              static_cast<float>(texture->height)
                                                        : 1.0f;
    const std::size_t first = trailVertices_.size();
    state.ribbon.build(t, view_.eye, gameSeconds_, life,
                       std::max(t.startWidth, 0.05f) * aspect * 1.2f, trailVertices_);
    const std::size_t count = trailVertices_.size() - first;
    if (count < 4) {
        trailVertices_.resize(first);
        return;
    }
    trails_.push_back({&t, static_cast<int>(first), static_cast<int>(count)});
    stats_.trailVertices += static_cast<int>(count);
}

float DrawList::screenCover(Vec3 centre, float halfSize) const {
    const View& v = view_;
    const glm::vec4 clip = v.viewProjection * glm::vec4(toGlm(centre), 1.0f);
    // A quad facing the camera lies at one depth (clip w): wholly before the near plane or past
    // the far one, it is clipped away.
    const float depth = clip.w;
    if (depth <= v.nearClip || depth >= v.farClip) {
        return 0.0f;
    }
    // The share of the screen's width (height) the quad's extent overlaps, in clip units / depth.
    auto overlap = [](float middle, float half) {
        return std::max(0.0f, std::min(middle + half, 1.0f) - std::max(middle - half, -1.0f)) *
               0.5f;
    };
    return overlap(clip.x / depth, halfSize * v.projectionScale.x / depth) *
           overlap(clip.y / depth, halfSize * v.projectionScale.y / depth);
}

void DrawList::buildSprites(const ParticleSystem& particles, const QualityPreset& quality) {
    sprites_.clear();
    spriteCovers_.clear();
    float total = 0.0f;
    for (const ParticleSystem::Particle& particle : particles.particles()) {
        const ParticleSystem::Sprite s = ParticleSystem::spriteOf(particle);
        const float cover = screenCover(s.position, s.size);
        if (cover <= 0.0f || s.color.a <= 0.0f) {
            continue;  // covers no pixel, or adds no light
        }
        sprites_.push_back({s.position.x, s.position.y, s.position.z, s.size, s.color.r, s.color.g,
                            s.color.b, s.color.a});
        spriteCovers_.push_back(cover);
        total += cover;
    }
    // Over the budget, an even share is kept, whatever the sprites' sizes (the sparks lie in
    // the order they were emitted, so every burst thins alike), each kept one as much brighter
    // as the share is smaller, up to four times: the sprites add their light, so the screen gets
    // about the light it would have had, while a crowd thinned further does not turn into a few
    // blinding ones. No sprite is kept that would take the cover past the budget.
    constexpr float kMostBrighter = 4.0f;
    const float budget = quality.spriteScreens;
    if (total > budget) {
        const float share = budget / total;
        const float brighter = std::min(1.0f / share, kMostBrighter);
        float due = 0.5f;  // of a sprite, so the kept ones lie between the dropped ones
        float kept = 0.0f;
        std::size_t n = 0;
        for (std::size_t i = 0; i < sprites_.size(); ++i) {
            due += share;
            if (due < 1.0f) {
                continue;
            }
            due -= 1.0f;
            const float cover = spriteCovers_[i];
            if (kept + cover <= budget) {
                kept += cover;
                Sprite s = sprites_[i];
                s.a *= brighter;
                sprites_[n++] = s;
            }
        }
        sprites_.resize(n);
        total = kept;
    }
    stats_.particles = static_cast<int>(sprites_.size());
    stats_.particlesThinned = static_cast<int>(particles.particles().size()) - stats_.particles;
    stats_.spriteScreens = total;
}

}  // namespace ch
