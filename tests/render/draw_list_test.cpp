// The 3D view's frame worked out on the CPU: gathering, culling, sorting and batching, the
// trails' ribbons and the particles' sprites, without a GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <utility>

#include "bridge/GlmBridge.h"
#include "content/assets/MeshBuilder.h"
#include "engine/render/DrawList.h"
#include "platform/Camera.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/TrailRenderer.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// A camera at the origin looking along +z (the default rotation), fog ending 100 units away.
void addCamera(Scene& scene) {
    SceneObject& o = scene.create("camera");
    Camera& c = o.add<Camera>();
    c.fogStart = 50.0f;
    c.fogEnd = 100.0f;
}

struct Fixture {
    std::shared_ptr<const MeshData> cube = MeshBuilder::bevelledBox("cube", Vec3(0.5f), 0.05f);
    std::shared_ptr<const MeshData> ball = MeshBuilder::sphere("ball", 0.5f, 8, 8);
    std::shared_ptr<const TextureData> picture =
        std::make_shared<TextureData>(TextureData{"picture", 1, 1, {255, 255, 255, 255}, true});
    std::shared_ptr<const TextureData> pattern =
        std::make_shared<TextureData>(TextureData{"pattern", 1, 1, {0, 255, 0, 255}, true});

    SceneObject& put(Scene& scene, const char* name, std::shared_ptr<const MeshData> mesh, Vec3 at,
                     Material m = {}) {
        SceneObject& o = scene.create(name);
        o.setPosition(at);
        o.add<MeshRenderer>(std::move(mesh), std::move(m));
        return o;
    }
};

DrawList build(test::TestWorld& world, const ParticleSystem& particles = {}) {
    DrawList list;
    list.build(world.engine().currentScene(), QualityPreset::of(1), 1.0f, 0.0f, particles);
    return list;
}

TEST(DrawList, CullsWhatTheCameraCannotSeeOrTheFogHides) {
    Fixture f;
    test::TestWorld world([&](int, Scene& scene) {
        addCamera(scene);
        f.put(scene, "ahead", f.cube, {0, 0, 10});
        f.put(scene, "behind", f.cube, {0, 0, -10});
        f.put(scene, "farLeft", f.cube, {-200, 0, 10});
        f.put(scene, "pastTheFog", f.cube, {0, 0, 150});
        // Its centre is past the fog's end but its near side is not.
        SceneObject& big = f.put(scene, "bigPastTheFog", f.cube, {0, 0, 104});
        big.setLocalScale(Vec3(10.0f));
        f.put(scene, "hidden", f.cube, {0, 0, 12}).setActive(false);
        SceneObject& removed = f.put(scene, "removed", f.cube, {0, 0, 14});
        removed.remove(*removed.get<MeshRenderer>());
    });
    world.start();
    const DrawList list = build(world);
    EXPECT_EQ(list.stats().instances, 2);
    EXPECT_EQ(list.stats().culled, 3);
    ASSERT_EQ(list.instances().size(), 2u);
    EXPECT_FLOAT_EQ(list.instances()[0].position[2], 10.0f);
    EXPECT_FLOAT_EQ(list.instances()[1].position[2], 104.0f);
    EXPECT_FLOAT_EQ(list.instances()[1].scale[0], 10.0f);
}

TEST(DrawList, BatchesByMeshAndMaterialFeaturesNearestFirst) {
    Fixture f;
    Material textured;
    textured.texture = f.picture;
    Material mapped;
    mapped.emissionMap = f.pattern;
    Material unlit;
    unlit.unlit = true;
    test::TestWorld world([&](int, Scene& scene) {
        addCamera(scene);
        // Plain cubes at 30, 10 and 20: one batch, near to far.
        f.put(scene, "c30", f.cube, {0, 0, 30});
        f.put(scene, "c10", f.cube, {1, 0, 10});
        f.put(scene, "c20", f.cube, {2, 0, 20});
        f.put(scene, "ball5", f.ball, {0, 1, 5});
        f.put(scene, "textured", f.cube, {0, 2, 40}, textured);
        f.put(scene, "mapped", f.cube, {0, 3, 45}, mapped);
        f.put(scene, "unlit", f.cube, {0, 4, 50}, unlit);
    });
    world.start();
    const DrawList list = build(world);
    ASSERT_EQ(list.opaque().size(), 5u);
    EXPECT_TRUE(list.transparent().empty());
    struct Expected {
        const MeshData* mesh;
        unsigned features;
        int count;
        float nearest;
    };
    const Expected expected[] = {
        {f.ball.get(), 0u, 1, 5.0f},
        {f.cube.get(), 0u, 3, 10.0f},
        {f.cube.get(), DrawList::kTextured, 1, 40.0f},
        {f.cube.get(), DrawList::kEmissionMapped, 1, 45.0f},
        {f.cube.get(), DrawList::kUnlit, 1, 50.0f},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const DrawList::Batch& b = list.opaque()[i];
        EXPECT_EQ(b.mesh->get(), expected[i].mesh) << i;
        EXPECT_EQ(b.features, expected[i].features) << i;
        EXPECT_EQ(b.count, expected[i].count) << i;
        EXPECT_FLOAT_EQ(b.nearest, expected[i].nearest) << i;
    }
    // The textures ride along with their batches.
    EXPECT_EQ(list.opaque()[2].texture->get(), f.picture.get());
    EXPECT_EQ(list.opaque()[3].emissionMap->get(), f.pattern.get());
    EXPECT_EQ(list.opaque()[1].texture, nullptr);
    // Within a batch, front to back.
    const DrawList::Batch& cubes = list.opaque()[1];
    EXPECT_FLOAT_EQ(list.instances()[static_cast<std::size_t>(cubes.first)].position[2], 10.0f);
    EXPECT_FLOAT_EQ(list.instances()[static_cast<std::size_t>(cubes.first) + 1].position[2], 20.0f);
    EXPECT_FLOAT_EQ(list.instances()[static_cast<std::size_t>(cubes.first) + 2].position[2], 30.0f);
}

// The coarse sphere's stated error holds: no face of it lies further inside the fine sphere's
// outline than `coarseError` of the radius, and it has fewer triangles.
TEST(DrawList, ACoarseSphereStraysFromTheOutlineByAtMostItsError) {
    for (const auto& [rings, segments] : {std::pair{18, 28}, std::pair{8, 12}, std::pair{4, 6}}) {
        const auto ball = MeshBuilder::sphere("ball", 0.5f, 32, 48, rings, segments);
        ASSERT_NE(ball->coarse, nullptr);
        const MeshData& coarse = *ball->coarse;
        EXPECT_LT(coarse.indices.size(), ball->indices.size());
        EXPECT_GT(ball->coarseError, 0.0f);
        float nearest = 1.0f;
        for (std::size_t i = 0; i + 2 < coarse.indices.size(); i += 3) {
            const Vec3 a = coarse.vertices[coarse.indices[i]].position;
            const Vec3 b = coarse.vertices[coarse.indices[i + 1]].position;
            const Vec3 c = coarse.vertices[coarse.indices[i + 2]].position;
            const Vec3 n = normalize(cross(b - a, c - a));
            nearest = std::min(nearest, dot(n, a));  // the face's plane from the centre
        }
        EXPECT_GE(nearest, 0.5f * (1.0f - ball->coarseError) - 1e-5f) << rings << "x" << segments;
        // And the bound is not loose by more than a fifth.
        EXPECT_LE(nearest, 0.5f * (1.0f - 0.8f * ball->coarseError)) << rings << "x" << segments;
    }
}

// The quality level's outline budget picks a mesh's coarse version where it is small on screen:
// a 0.5 unit ball, a 60 degree view 960 (or 1920) pixels high.
TEST(DrawList, SmallMeshesAreDrawnCoarseWithinTheQualityLevelsOutlineBudget) {
    const auto ball = MeshBuilder::sphere("ball", 0.5f, 32, 48, 18, 28);
    struct Case {
        int level;
        float viewPixelsHigh;
        float depth;  // world units ahead of the camera
        bool coarse;
    };
    const Case cases[] = {
        {1, 960.0f, 5.0f, false},    // 83 pixels across its radius: the outline would show
        {1, 960.0f, 12.0f, true},    // 35 pixels: strays by a third of a pixel
        {1, 1920.0f, 12.0f, false},  // the same ball on a finer screen
        {1, 1920.0f, 20.0f, true},  {0, 960.0f, 12.0f, true}, {3, 960.0f, 12.0f, true},
        {4, 960.0f, 20.0f, false},  // "High" and "Ultra" draw the fine mesh
        {5, 960.0f, 90.0f, false},  {1, 0.0f, 90.0f, false},  // the view's size unknown
    };
    for (const Case& c : cases) {
        test::TestWorld world([&](int, Scene& scene) {
            addCamera(scene);
            SceneObject& o = scene.create("ball");
            o.setPosition({0.0f, 0.0f, c.depth});
            o.add<MeshRenderer>(ball, Material{});
        });
        world.start();
        DrawList list;
        list.build(world.engine().currentScene(), QualityPreset::of(c.level), 1.0f, 0.0f, {},
                   c.viewPixelsHigh);
        ASSERT_EQ(list.opaque().size(), 1u);
        const MeshData* expected = c.coarse ? ball->coarse.get() : ball.get();
        EXPECT_EQ(list.opaque()[0].mesh->get(), expected)
            << "level " << c.level << ", " << c.viewPixelsHigh << " px, depth " << c.depth;
        EXPECT_EQ(list.stats().coarse, c.coarse ? 1 : 0);
    }
}

TEST(DrawList, SeeThroughMeshesComeBackToFrontInRunsOfOneMaterial) {
    Fixture f;
    Material glass;
    glass.transparent = true;
    Material faded;
    faded.color = Color{1, 1, 1, 0.5f};
    test::TestWorld world([&](int, Scene& scene) {
        addCamera(scene);
        f.put(scene, "near", f.cube, {0, 0, 10}, glass);
        f.put(scene, "far", f.cube, {0, 0, 30}, glass);
        f.put(scene, "middle", f.ball, {0, 0, 20}, faded);
        f.put(scene, "solid", f.cube, {0, 0, 40});
    });
    world.start();
    const DrawList list = build(world);
    ASSERT_EQ(list.opaque().size(), 1u);
    // Far cube, middle ball, near cube: the ball between them splits the cubes in two runs.
    ASSERT_EQ(list.transparent().size(), 3u);
    const float depths[] = {30.0f, 20.0f, 10.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        const DrawList::Batch& b = list.transparent()[i];
        EXPECT_EQ(b.count, 1);
        EXPECT_FLOAT_EQ(list.instances()[static_cast<std::size_t>(b.first)].position[2], depths[i]);
    }
    EXPECT_EQ(list.transparent()[1].mesh->get(), f.ball.get());
}

TEST(DrawList, TheFirstLiveCameraAndLightSetTheView) {
    test::TestWorld world([](int, Scene& scene) {
        scene.create("off").add<Camera>().setEnabled(false);
        SceneObject& eye = scene.create("eye");
        eye.setPosition({1, 2, 3});
        eye.add<Camera>();
        scene.create("second").add<Camera>();
        SceneObject& sun = scene.create("sun");
        // Shining straight down: the way to the light is up.
        sun.setRotation(fromGlm(glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f))));
        Light& l = sun.add<Light>();
        l.color = Color{1.0f, 0.5f, 0.25f, 1.0f};
        l.intensity = 2.0f;
    });
    world.start();
    const DrawList list = build(world);
    EXPECT_EQ(list.view().eye, Vec3(1, 2, 3));
    EXPECT_NEAR(list.view().toLight.y, 1.0f, 1e-5f);
    EXPECT_NEAR(list.view().lightColor.y, 1.0f, 1e-6f);
    EXPECT_NE(list.view().sky, nullptr);
}

TEST(DrawList, TrailsFollowTheirObjectsUntilTheSceneChanges) {
    test::TestWorld world([](int, Scene& scene) {
        addCamera(scene);
        SceneObject& o = scene.create("ball");
        o.setPosition({0, 0, 10});
        TrailRenderer& t = o.add<TrailRenderer>();
        t.time = 1.0f;
    });
    world.start();
    SceneObject& ball = world.object("ball");
    DrawList list;
    const QualityPreset& q = QualityPreset::of(5);
    const ParticleSystem none;
    auto frameAt = [&](float seconds, float z) {
        ball.setPosition({0, 0, z});
        list.build(world.engine().currentScene(), q, 1.0f, seconds, none);
    };
    frameAt(0.0f, 10.0f);
    EXPECT_TRUE(list.trails().empty());  // one point is no ribbon yet
    for (int i = 1; i <= 10; ++i) {
        frameAt(static_cast<float>(i) * 0.05f, 10.0f + static_cast<float>(i) * 0.2f);
    }
    ASSERT_EQ(list.trails().size(), 1u);
    const int grown = list.trails()[0].count;
    EXPECT_GE(grown, 8);
    EXPECT_EQ(list.stats().trailVertices, grown);
    EXPECT_EQ(list.trailVertices().size(), static_cast<std::size_t>(grown));

    // A new scene: the path starts again from where the object stands.
    list.clearTrails();
    frameAt(0.6f, 12.2f);
    EXPECT_TRUE(list.trails().empty());
    // A hidden trail is not drawn, and its path is forgotten.
    frameAt(0.65f, 12.4f);
    ball.setActive(false);
    frameAt(0.7f, 12.6f);
    EXPECT_TRUE(list.trails().empty());
    ball.setActive(true);
    frameAt(0.75f, 12.8f);
    EXPECT_TRUE(list.trails().empty());
}

TEST(DrawList, EveryLiveParticleBecomesASprite) {
    test::TestWorld world([](int, Scene& scene) { addCamera(scene); });
    world.start();
    ParticleSystem particles;
    ParticleEffect burst;
    burst.count = 10;
    particles.emit(burst, {0, 0, 10}, Quat(1, 0, 0, 0), 1.0f, 100);
    const DrawList list = build(world, particles);
    ASSERT_EQ(list.sprites().size(), 10u);
    EXPECT_EQ(list.stats().particles, 10);
    EXPECT_FLOAT_EQ(list.sprites()[0].z, 10.0f);
    EXPECT_GT(list.sprites()[0].size, 0.0f);
}

DrawList buildAt(test::TestWorld& world, int level, const ParticleSystem& particles) {
    DrawList list;
    list.build(world.engine().currentScene(), QualityPreset::of(level), 9.0f / 16.0f, 0.0f,
               particles);
    return list;
}

// The light sprites add (the particle shader's additive blend): alpha times cover, summed.
float lightOf(const std::vector<DrawList::Sprite>& sprites, const DrawList::View& v) {
    float light = 0.0f;
    for (const DrawList::Sprite& s : sprites) {
        const float depth = dot(Vec3(s.x, s.y, s.z) - v.eye, v.forward);
        light +=
            s.a * (s.size * v.projectionScale.x / depth) * (s.size * v.projectionScale.y / depth);
    }
    return light;
}

TEST(DrawList, TheSpritesCoverAtMostTheQualityLevelsShareOfTheScreen) {
    test::TestWorld world([](int, Scene& scene) { addCamera(scene); });
    world.start();
    // "Ultra"'s worst case: its whole particle cap in big puffs right before the camera, which
    // would cover hundreds of screens.
    const QualityPreset& ultra = QualityPreset::of(5);
    ParticleEffect puff;
    puff.style = ParticleEffect::Style::Puff;
    puff.count = ultra.maxParticles;
    puff.size = 0.6f;
    puff.speed = 0.0f;
    ParticleSystem full;
    full.emit(puff, {0, 0, 4}, Quat(1, 0, 0, 0), 1.0f, ultra.maxParticles);
    full.update(0.1f);
    for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(level);
        const DrawList list = buildAt(world, level, full);
        EXPECT_LE(list.stats().spriteScreens, QualityPreset::of(level).spriteScreens);
        EXPECT_EQ(list.stats().particles + list.stats().particlesThinned, ultra.maxParticles);
        EXPECT_EQ(list.stats().particles, static_cast<int>(list.sprites().size()));
        if (level > 0) {
            EXPECT_GE(QualityPreset::of(level).spriteScreens,
                      QualityPreset::of(level - 1).spriteScreens);
        }
    }
}

TEST(DrawList, SpritesOverTheBudgetThinEvenlyAndKeepTheirLight) {
    test::TestWorld world([](int, Scene& scene) { addCamera(scene); });
    world.start();
    // A cloud of small sparks over the middle of the view, about two screens of cover in all.
    ParticleEffect burst;
    burst.count = 2400;
    burst.size = 0.11f;
    ParticleSystem cloud;
    cloud.emit(burst, {0, 0, 6}, Quat(1, 0, 0, 0), 1.0f, 2400);
    cloud.update(0.3f);
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        const float budget = QualityPreset::of(level).spriteScreens;
        DrawList whole;
        QualityPreset unbounded = QualityPreset::of(level);
        unbounded.spriteScreens = 100.0f;
        whole.build(world.engine().currentScene(), unbounded, 9.0f / 16.0f, 0.0f, cloud);
        ASSERT_EQ(whole.sprites().size(), 2400u);
        const float cover = whole.stats().spriteScreens;
        ASSERT_GT(cover, 1.5f);
        ASSERT_LT(budget / cover, 1.0f);
        ASSERT_GT(budget / cover, 0.25f);  // within the four times brighter the kept ones get

        const DrawList list = buildAt(world, level, cloud);
        EXPECT_LE(list.stats().spriteScreens, budget);
        EXPECT_GT(list.stats().spriteScreens, budget * 0.9f);
        EXPECT_NEAR(static_cast<float>(list.sprites().size()), 2400.0f * budget / cover,
                    2400.0f * 0.03f);
        const float light = lightOf(whole.sprites(), whole.view());
        EXPECT_NEAR(lightOf(list.sprites(), list.view()), light, light * 0.05f);
    }
}

TEST(DrawList, SpritesWithinTheBudgetStayAsTheyAreAndThoseOffScreenGo) {
    test::TestWorld world([](int, Scene& scene) { addCamera(scene); });
    world.start();
    ParticleEffect spark;
    spark.count = 20;
    spark.speed = 0.0f;
    ParticleSystem particles;
    particles.emit(spark, {0, 0, 10}, Quat(1, 0, 0, 0), 1.0f, 100);
    particles.emit(spark, {0, 0, -10}, Quat(1, 0, 0, 0), 1.0f, 100);   // behind the camera
    particles.emit(spark, {500, 0, 10}, Quat(1, 0, 0, 0), 1.0f, 100);  // far off to the side
    particles.emit(spark, {0, 0, 1000}, Quat(1, 0, 0, 0), 1.0f, 100);  // past the far plane
    const DrawList list = buildAt(world, 1, particles);
    ASSERT_EQ(list.sprites().size(), 20u);
    EXPECT_EQ(list.stats().particlesThinned, 60);
    for (std::size_t i = 0; i < 20; ++i) {
        const ParticleSystem::Sprite s = ParticleSystem::spriteOf(particles.particles()[i]);
        EXPECT_FLOAT_EQ(list.sprites()[i].z, 10.0f);
        EXPECT_FLOAT_EQ(list.sprites()[i].a, s.color.a);
    }
    // A sprite half off the screen's edge counts half its area.
    ParticleSystem edge;
    spark.count = 1;
    edge.emit(spark, {0, 0, 10}, Quat(1, 0, 0, 0), 1.0f, 1);
    const float whole = buildAt(world, 1, edge).stats().spriteScreens;
    const DrawList::View& v = list.view();
    // The right edge of the screen at depth 10 (the view has the camera's default aspect).
    ParticleSystem atEdge;
    atEdge.emit(spark, {10.0f / v.projectionScale.x, 0, 10}, Quat(1, 0, 0, 0), 1.0f, 1);
    EXPECT_NEAR(buildAt(world, 1, atEdge).stats().spriteScreens, whole * 0.5f, whole * 0.01f);
}

}  // namespace
}  // namespace ch
