#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GpuCache.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualityPreset.h"
#include "engine/render/TrailRibbon.h"
#include "platform/Math.h"

namespace ch {

class EngineScene;
class GlProgram;
class MeshRenderer;
class TrailRenderer;
class SceneObject;
struct SkyMaterial;

/// Draws a scene's 3D view into the bound framebuffer: the sky, the meshes (instanced by mesh
/// and material kind, opaque first, then the transparent ones back to front), the trails and the
/// particles. The world is left-handed with +y up; the first live camera looks along its +z.
/// Needs a current context.
class SceneRenderer {
  public:
    /// Compiles the shaders; on failure ok() is false and `error` says why.
    SceneRenderer(GpuCache& cache, std::string& error);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool ok() const { return ok_; }

    struct Stats {
        int drawCalls = 0;
        int instances = 0;
        int culled = 0;
        int particles = 0;
        int trailVertices = 0;
    };

    /// Draws the view of `scene` at `aspect` (width / height). `gameSeconds` is the scene's game
    /// clock, `gameDelta` the game time since the last draw (0 while the game is held), `glow`
    /// whether the glow buffer is bound as the second colour target.
    void draw(const EngineScene& scene, const QualityPreset& quality, float aspect,
              float gameSeconds, float gameDelta, float realSeconds, bool glow);

    ParticleSystem& particles() { return particles_; }
    const Stats& stats() const { return stats_; }

  private:
    struct Instance {
        float position[3];
        float rotation[4];  // x y z w
        float scale[3];
        float color[4];
        float emission[4];  // rgb, fill
        float uvOffset[2];
    };
    struct Batch {
        const GpuMesh* mesh;
        unsigned int texture;
        unsigned int emissionMap;
        bool unlit;
        int first;  // into instances_
        int count;
    };
    struct Pending {
        const GpuMesh* mesh;
        unsigned int texture;
        unsigned int emissionMap;
        bool unlit;
        bool transparent;
        float depth;
        Instance instance;
    };
    struct TrailState {
        std::uint64_t objectId = 0;
        TrailRibbon ribbon;
        bool seen = false;
    };

    void drawSky(const SkyMaterial& sky, const QualityPreset& quality, bool glow,
                 float realSeconds);
    void drawBatches(GlProgram& program, const std::vector<Batch>& batches);
    void drawTrails(const EngineScene& scene, const QualityPreset& quality, float gameSeconds,
                    bool glow);
    void drawParticles(bool glow);
    GlProgram& meshProgram(bool detailed, bool glow);

    GpuCache& cache_;
    bool ok_ = false;
    std::unique_ptr<GlProgram> mesh_[4];  // [detailed][glow]
    std::unique_ptr<GlProgram> sky_[2];
    std::unique_ptr<GlProgram> trail_[2];
    std::unique_ptr<GlProgram> particle_[2];
    unsigned int emptyVao_ = 0;
    unsigned int instanceBuffer_ = 0;
    unsigned int trailVao_ = 0;
    unsigned int trailBuffer_ = 0;
    unsigned int particleVao_ = 0;
    unsigned int particleBuffer_ = 0;
    unsigned int white_ = 0;  // 1x1 white texture: "no texture"
    unsigned int black_ = 0;  // 1x1 black texture: "no emission map"

    // Per-frame camera.
    glm::mat4 viewProj_{1.0f};
    glm::mat4 skyInverse_{1.0f};
    Vec3 eye_{0.0f};
    Vec3 cameraRight_{1.0f, 0.0f, 0.0f};
    Vec3 cameraUp_{0.0f, 1.0f, 0.0f};
    float fogStart_ = 60.0f;
    float fogEnd_ = 220.0f;
    float fieldOfView_ = 60.0f;
    Vec3 fogColor_{0.0f};
    Vec3 toLight_{0.0f, 1.0f, 0.0f};
    Vec3 lightColor_{1.0f};
    Vec3 ambient_{0.25f};

    std::vector<Pending> pending_;
    std::vector<Instance> instances_;
    std::vector<Batch> opaque_;
    std::vector<Batch> transparent_;
    std::unordered_map<const TrailRenderer*, TrailState> trails_;
    std::vector<TrailVertex> trailVertices_;
    float lastGameSeconds_ = 0.0f;
    ParticleSystem particles_;
    std::vector<float> particleData_;
    Stats stats_;
};

}  // namespace ch
