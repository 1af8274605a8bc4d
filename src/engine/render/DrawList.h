#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/render/QualityPreset.h"
#include "engine/render/TrailRibbon.h"
#include "platform/Assets.h"
#include "platform/Math.h"

namespace ch {

class Camera;
class EngineScene;
class Light;
class MeshRenderer;
class TrailRenderer;

/// One frame of the 3D view worked out on the CPU, for the GPU passes to draw as it stands: the
/// camera, the light and the sky; the meshes gathered in one walk of the scene's objects, culled
/// against the view and the fog, sorted and batched by mesh and material; the trails' ribbons;
/// the particles' sprites. Knows nothing of OpenGL, so it is tested without a GPU. The world is
/// left-handed with +y up; the first live camera looks along its +z.
class DrawList {
  public:
    /// Material features; each set of them has a mesh program of its own.
    enum Feature : unsigned {
        kTextured = 1u,        ///< a base texture multiplies the colour
        kEmissionMapped = 2u,  ///< a glowing pattern adds light
        kUnlit = 4u,           ///< no lighting: the colour as it is
    };
    static constexpr unsigned kFeatureSets = 8;

    /// Where the frame is seen from, how it is lit and what sky is behind it.
    struct View {
        glm::mat4 viewProjection{1.0f};
        glm::mat4 skyRotationProjection{1.0f};  ///< projection x view rotation (no translation)
        Vec3 eye{0.0f, 2.0f, -8.0f};
        Vec3 right{1.0f, 0.0f, 0.0f};
        Vec3 up{0.0f, 1.0f, 0.0f};
        Vec3 forward{0.0f, 0.0f, 1.0f};
        float fogStart = 60.0f;  ///< world units from the eye
        float fogEnd = 220.0f;
        Vec3 fogColor{0.0f};
        Vec3 toLight{0.0f, 1.0f, 0.0f};
        Vec3 lightColor{1.0f};
        Vec3 ambient{0.25f};
        const SkyMaterial* sky = nullptr;  ///< never null after build()
        Vec2 projectionScale{1.0f};        ///< clip x and y per unit across the view at depth 1
        float nearClip = 0.1f;             ///< world units
        float farClip = 400.0f;
    };

    /// One mesh instance as the mesh shader reads it (per-instance vertex attributes).
    struct Instance {
        float position[3];
        float rotation[4];  // x y z w
        float scale[3];
        float color[4];
        float emission[4];  // rgb, fill
        float uvOffset[2];
    };

    /// Consecutive instances of one mesh with one material's textures and features. The
    /// pointers point into the scene's renderers and hold for the frame.
    struct Batch {
        const std::shared_ptr<const MeshData>* mesh;
        const std::shared_ptr<const TextureData>* texture;      ///< null: none
        const std::shared_ptr<const TextureData>* emissionMap;  ///< null: none
        unsigned features;
        int first;  ///< into instances()
        int count;
        float nearest;  ///< world units along the view to the nearest instance's centre
    };

    /// A trail's ribbon: a triangle strip in trailVertices().
    struct Trail {
        const TrailRenderer* renderer;
        int first;
        int count;
    };

    /// A particle's camera-facing quad: centre and half size (world units), colour (additive:
    /// alpha may pass 1 where the quality level's cover budget thinned the sprites out).
    struct Sprite {
        float x, y, z, size;
        float r, g, b, a;
    };

    struct Stats {
        int instances = 0;
        int culled = 0;
        int coarse = 0;              ///< instances drawn in their mesh's coarse version
        int particles = 0;           ///< sprites drawn
        int particlesThinned = 0;    ///< live particles left out: off screen, or over the budget
        float spriteScreens = 0.0f;  ///< the drawn sprites' cover, in screens
        int trailVertices = 0;
    };

    /// Works out the frame of `scene` seen at `aspect` (width / height) and `gameSeconds` of the
    /// scene's game clock, with the quality level's trails and the live `particles`, on a view
    /// `viewPixelsHigh` pixels high (0: unknown, so only fine meshes are drawn).
    void build(const EngineScene& scene, const QualityPreset& quality, float aspect,
               float gameSeconds, const ParticleSystem& particles, float viewPixelsHigh = 0.0f);
    /// Forgets every trail's path: a new scene has begun.
    void clearTrails();

    const View& view() const { return view_; }
    float gameSeconds() const { return gameSeconds_; }
    const std::vector<Instance>& instances() const { return instances_; }
    /// Opaque batches, nearest first.
    const std::vector<Batch>& opaque() const { return opaque_; }
    /// See-through instances, farthest first, one batch per run of the same mesh and material.
    const std::vector<Batch>& transparent() const { return transparent_; }
    const std::vector<Trail>& trails() const { return trails_; }
    const std::vector<TrailVertex>& trailVertices() const { return trailVertices_; }
    const std::vector<Sprite>& sprites() const { return sprites_; }
    const Stats& stats() const { return stats_; }

  private:
    struct Pending {
        const std::shared_ptr<const MeshData>* mesh;
        const std::shared_ptr<const TextureData>* texture;
        const std::shared_ptr<const TextureData>* emissionMap;
        unsigned features;
        bool transparent;
        float depth;
        int order;  // the walk's order, so equal keys keep it
        Instance instance;
    };
    struct MeshBounds {
        std::weak_ptr<const MeshData> source;
        float radius = 0.0f;  ///< of the sphere round the mesh's origin that holds it
    };
    struct TrailState {
        std::uint64_t objectId = 0;
        TrailRibbon ribbon;
        bool seen = false;
    };

    float radiusOf(const std::shared_ptr<const MeshData>& mesh);
    void setView(const Camera* camera, const Light* light, const EngineScene& scene, float aspect);
    void gatherMeshes(float coarseOutlinePixels, float viewPixelsHigh);
    void batch();
    void buildTrail(const TrailRenderer& trail, const QualityPreset& quality);
    void buildSprites(const ParticleSystem& particles, const QualityPreset& quality);
    float screenCover(Vec3 centre, float halfSize) const;

    View view_;
    float gameSeconds_ = 0.0f;
    Stats stats_;
    std::vector<const MeshRenderer*> liveMeshes_;
    std::vector<Pending> pending_;
    std::vector<Instance> instances_;
    std::vector<Batch> opaque_;
    std::vector<Batch> transparent_;
    std::unordered_map<const MeshData*, MeshBounds> bounds_;
    std::unordered_map<const TrailRenderer*, TrailState> trailStates_;
    std::vector<const TrailRenderer*> liveTrails_;
    std::vector<Trail> trails_;
    std::vector<TrailVertex> trailVertices_;
    std::vector<Sprite> sprites_;
    std::vector<float> spriteCovers_;  // screens, one per sprite
};

}  // namespace ch
