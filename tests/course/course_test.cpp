/*
 * Lays the course around the column and clears it again. CreatePlatform is first driven by hand,
 * with plain templates, to check where each side's platform and token go; then the real run scene
 * is built to check the first stretch it lays at the start. The last test moves objects into the
 * two clean-up volumes and looks at what becomes of them. Placed platforms and tokens become
 * children of the column, which is where the tests look for them and why they turn with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/SceneCatalog.h"
#include "game/SceneNames.h"
#include "game/course/CreatePlatform.h"
#include "game/course/DestroyPlatform.h"
#include "game/course/PlatformFind.h"
#include "platform/Collider.h"
#include "platform/Scene.h"
#include "support/SharedCatalog.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// A column with one plain template per kind, and a generator that lays nothing at the start.
struct GeneratorFixture : ::testing::Test {
    ObjectTemplate platform{"Plat", [](SceneObject& o) { o.setTag("ground"); }};
    ObjectTemplate jet{"Jetpack", {}}, dj{"DoubleJump", {}}, x2{"x2Score", {}};
    // Both are set by the world's builder and stay owned by the scene.
    CreatePlatform* generator = nullptr;
    SceneObject* column = nullptr;
    test::TestWorld world{[this](int, Scene& scene) {
        column = &scene.create(names::kColumn);
        column->setPosition({0, -2.66f, 0});
        generator = &scene.create(names::kCourse).add<CreatePlatform>();
        // All five skins share one template, so a templateC from 1 to 5 gives the same
        // "Plat(Clone)".
        generator->template1 = generator->template2 = generator->template3 = generator->template4 =
            generator->template5 = &platform;
        generator->jetpackP = &jet;
        generator->doublejumpP = &dj;
        generator->x2speedP = &x2;
        generator->platformRotator = column;
    }};
    GeneratorFixture() {
        world.start();
        // The first stretch was laid with templateC 0: nothing at all.
        EXPECT_TRUE(column->children().empty());
        // The distance steps on even when nothing is laid: 101 steps of 5, starting from 5, end at
        // 510.
        EXPECT_EQ(generator->mesafe, 510);
        // From here a call to CreatePlatforms lays skin 1 at z 5.
        generator->templateC = 1;
        generator->mesafe = 5;
    }
};

TEST_F(GeneratorFixture, EachSideHasItsPlaceAndPitch) {
    // The sides lie about 2.025 from the column's line at y -2.66: side 1 above it at -2.66 +
    // 2.025 = -0.635, side 3 below it at -4.685, sides 2 and 4 at the same height to -x and +x.
    const struct {
        int rotating;
        Vec3 position;
        Vec3 outward;  // the platform's own +z axis, away from the column's line
    } sides[] = {{1, {0, -0.635f, 5}, {0, 1, 0}},
                 {2, {-2.025146f, -2.66f, 5}, {-1, 0, 0}},
                 {3, {0, -4.685085f, 5}, {0, -1, 0}},
                 {4, {2.025024f, -2.66f, 5}, {1, 0, 0}}};
    for (const auto& s : sides) {
        generator->rotating = s.rotating;
        generator->CreatePlatforms();
        // A new platform is added behind the column's other children, so the last child is the one
        // just placed.
        SceneObject& p = *column->children().back();
        EXPECT_EQ(p.name(), "Plat(Clone)");
        EXPECT_NEAR(distance(p.position(), s.position), 0.0f, 1e-5f) << s.rotating;
        EXPECT_NEAR(distance(p.rotation() * Vec3(0, 0, 1), s.outward), 0.0f, 1e-5f) << s.rotating;
        // Every platform lies along the run: its own x axis is the world's z line.
        EXPECT_NEAR(std::abs((p.rotation() * Vec3(1, 0, 0)).z), 1.0f, 1e-5f);
    }
    EXPECT_EQ(generator->mesafe, 5);  // placing never steps the distance
    // A side outside 1 to 4, or a skin outside 1 to 5, places nothing and raises no error; the
    // count at the end is still the four good sides.
    for (int bad : {0, 5, -1}) {
        generator->rotating = bad;
        generator->CreatePlatforms();
    }
    generator->rotating = 1;
    for (int badSkin : {0, 6}) {
        generator->templateC = badSkin;
        generator->CreatePlatforms();
    }
    EXPECT_EQ(column->children().size(), 4u);
}

TEST_F(GeneratorFixture, PositionsAreWorldSidesWhateverTheColumnsTurn) {
    // The column is turned before the platform is laid, yet side 1 is still the top in the world,
    // not the column's own turned top.
    column->rotateAround(column->position(), {0, 0, 1}, 90);
    generator->rotating = 1;
    generator->CreatePlatforms();
    SceneObject& p = *column->children().back();
    EXPECT_NEAR(distance(p.position(), Vec3(0, -0.635f, 5)), 0.0f, 1e-5f);
    // Turning the column carries it along.
    column->rotateAround(column->position(), {0, 0, 1}, 90);
    // A quarter turn about z takes the platform's offset from the column from (0, 2.025) to
    // (-2.025, 0).
    EXPECT_NEAR(distance(p.position(), Vec3(-2.025f, -2.66f, 5)), 0.0f, 1e-4f);
}

TEST_F(GeneratorFixture, TokensByKindAndSide) {
    // Tokens lie 5.5 from the column's line, farther out than platforms: -2.66 + 5.5 = 2.84 above
    // and -8.16 below. Their z is tokenMesafe plus 2.5, here 10 + 2.5. The numbers do not match
    // the platforms' sides: token 2 is at +x, while platform 2 is at -x.
    const struct {
        int rotatingToken;
        const char* name;
        Vec3 position;
    } slots[] = {{1, "DoubleJump(Clone)", {0, 2.84f, 12.5f}},
                 {2, "x2Score(Clone)", {5.5f, -2.66f, 12.5f}},
                 {3, "Jetpack(Clone)", {0, -8.16f, 12.5f}},
                 {4, "x2Score(Clone)", {-5.5f, -2.66f, 12.5f}}};
    generator->tokenMesafe = 10;
    for (const auto& s : slots) {
        generator->rotatingToken = s.rotatingToken;
        generator->CreateTokens();
        SceneObject& t = *column->children().back();
        EXPECT_EQ(t.name(), s.name);
        EXPECT_NEAR(distance(t.position(), s.position), 0.0f, 1e-5f) << s.name;
        EXPECT_EQ(t.parent(), column);
    }
    // Only 1 to 4 have a token, so a 5 places nothing.
    generator->rotatingToken = 5;
    generator->CreateTokens();
    EXPECT_EQ(column->children().size(), 4u);
}

TEST(FirstStretch, LaysOneHundredAndOnePlatformsFromFiveToFiveHundredAndFive) {
    const SceneCatalog& catalog = test::sharedCatalog();
    // A fixed seed keeps the stretch the same in each run, tokens included.
    test::TestWorld world([&](int i, Scene& s) { catalog.build(i, s); }, SystemLanguage::English,
                          7);
    world.start(1);
    auto& generator = *world.object(names::kCourse).get<CreatePlatform>();
    // Both distances stop one step of 5 past the last platform, at 505.
    EXPECT_EQ(generator.mesafe, 510);
    EXPECT_EQ(generator.tokenMesafe, 510);
    std::set<int> zs;
    int platforms = 0;
    for (SceneObject* o : world.scene().objects()) {
        // The respawn platform of a resumed run is the scene's own, not the course's.
        if (o->compareTag("ground") && o->name() != "respawnPlatform") {
            ++platforms;
            zs.insert(static_cast<int>(o->position().z));
            EXPECT_EQ(o->parent(), &world.object(names::kColumn));
        } else if (o->name().ends_with("(Clone)")) {
            // Tokens sit halfway between two platforms, from 12.5 to 512.5.
            const float z = o->position().z;
            EXPECT_GE(z, 12.5f);
            EXPECT_LE(z, 512.5f);
            // Taking off the half step of 2.5 leaves a multiple of 5: 12.5 gives 10 and 512.5
            // gives 510. Halves are exact in a float, so the remainder is exactly 0.
            EXPECT_FLOAT_EQ(std::fmod(z - 2.5f, 5.0f), 0.0f);
        }
    }
    EXPECT_EQ(platforms, 101);
    EXPECT_EQ(*zs.begin(), 5);
    EXPECT_EQ(*zs.rbegin(), 505);
    // As many different distances as platforms: no two share a z.
    EXPECT_EQ(zs.size(), 101u);
}

TEST(FirstStretch, OnlyTheRollOfOneHundredPlacesAToken) {
    // Over many seeds the share of tries that place a token is about 1 in 199.
    const SceneCatalog& catalog = test::sharedCatalog();
    int tokens = 0;
    const int seeds = 40;
    for (int seed = 1; seed <= seeds; ++seed) {
        test::TestWorld world([&](int i, Scene& s) { catalog.build(i, s); },
                              SystemLanguage::English, static_cast<std::uint64_t>(seed));
        world.start(1);
        for (SceneObject* o : world.scene().objects()) {
            // Platforms are clones as well, so the tag is what leaves them out; the bool adds 0 or
            // 1.
            tokens += o->name().ends_with("(Clone)") && !o->compareTag("ground");
        }
    }
    // 40 seeds with 101 tries each make 4040, and 4040 / 199 is about 20. The bounds are wide
    // because tokens are rare and their number scatters.
    EXPECT_GT(tokens, 5);  // about 20 expected in 4040 tries
    EXPECT_LT(tokens, 45);
}

TEST(CleanUp, VolumesActOnPlatformsOnly) {
    test::TestWorld world([](int, Scene& scene) {
        auto& destroyer = scene.create("Destroyer");
        destroyer.add<Collider>(Collider::boxShape({2, 2, 2}, true));
        destroyer.add<DestroyPlatform>();
        auto& finder = scene.create("Finder");
        finder.setPosition({20, 0, 0});
        finder.add<Collider>(Collider::boxShape({2, 2, 2}, true));
        finder.add<PlatformFind>();
        for (const char* name : {"PlatA", "PlatB", "Other"}) {
            auto& o = scene.create(name);
            // The three start well away from both volumes and are moved only after the world has
            // started.
            o.setPosition({50, 0, 0});
            o.add<Collider>(Collider::boxShape({1, 0.2f, 1}));
            if (name[0] == 'P') {
                o.setTag("ground");
            }
        }
    });
    world.start();
    world.object("PlatA").setPosition({0, 0, 0});
    world.object("PlatB").setPosition({20, 0, 0});
    // Inside the destroyer's box like PlatA but without the "ground" tag, so it has to survive
    // with its collider.
    world.object("Other").setPosition({0, 0, 0.5f});
    world.frames(3);
    EXPECT_EQ(world.scene().find("PlatA"), nullptr);
    EXPECT_TRUE(world.logged("Silinecek."));
    SceneObject& b = world.object("PlatB");
    // The finder takes only the platform's collider away: the object itself stays in the scene and
    // active, whereas the destroyer removes PlatA altogether.
    EXPECT_EQ(b.get<Collider>(), nullptr);
    EXPECT_TRUE(b.activeSelf());
    EXPECT_NE(world.object("Other").get<Collider>(), nullptr);
}

}  // namespace
}  // namespace ch
