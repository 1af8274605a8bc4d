#include "content/scenes/RunScene.h"

#include "content/assets/GameAssets.h"
#include "content/behaviours/FollowTarget.h"
#include "content/scenes/CourseTemplates.h"
#include "game/course/CreatePlatform.h"
#include "game/course/DestroyPlatform.h"
#include "game/course/PlatformFind.h"
#include "game/run/RotatingMil.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Game.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/RenderSettings.h"
#include "platform/RigidBody.h"
#include "platform/Scene.h"

namespace ch {

namespace {
// The run's axis is x = 0, y = 0; the column turns about x = 0, y = -2.66.
constexpr float kColumnY = -2.66f;

SceneObject& follower(Scene& scene, std::string name, SceneObject& ball, Vec3 position,
                      float zOffset) {
    SceneObject& o = scene.create(std::move(name));
    o.setPosition(position);
    auto& f = o.add<FollowTarget>();
    f.target = &ball;
    f.zOffset = zOffset;
    return o;
}

SceneObject& loseVolume(Scene& scene, std::string name, SceneObject& ball, Vec3 position,
                        Vec3 halfExtents, bool trigger) {
    SceneObject& o = follower(scene, std::move(name), ball, position, 0.0f);
    o.setTag("lose");
    o.add<Collider>(Collider::boxShape(halfExtents, trigger));
    return o;
}
}  // namespace

void buildRunScene(Scene& scene, const GameAssets& assets, const CourseTemplates& templates) {
    scene.game().render().setSky(&assets.sky(0));

    // The ball hangs still (kinematic) until the run begins.
    SceneObject& ball = scene.create("Balls");
    ball.add<RigidBody>().setKinematic(true);
    ball.add<Collider>(Collider::sphereShape(GameAssets::kBallRadius));
    for (int k = 1; k <= 5; ++k) {
        SceneObject& model = scene.create("ball" + std::to_string(k), &ball);
        model.add<MeshRenderer>(assets.ballMesh(), assets.ballMaterial(k));
        model.setActive(k == 1);
    }

    SceneObject& column = scene.create("PlatformRotator");
    column.setPosition({0.0f, kColumnY, 0.0f});
    column.add<RotatingMil>();

    SceneObject& generatorObject = scene.create("CreatePlatform");
    auto& generator = generatorObject.add<CreatePlatform>();
    generator.template1 = &templates.platform(1);
    generator.template2 = &templates.platform(2);
    generator.template3 = &templates.platform(3);
    generator.template4 = &templates.platform(4);
    generator.template5 = &templates.platform(5);
    generator.jetpackP = &templates.token(GameAssets::Token::Jetpack);
    generator.doublejumpP = &templates.token(GameAssets::Token::DoubleJump);
    generator.x2speedP = &templates.token(GameAssets::Token::X2Score);
    generator.platformRotator = &column;
    // Skin 1 until the ball controller hands over the equipped one.
    generator.templateC = 1;

    // The column's core: round, so it looks the same however the column stands; it travels with
    // the ball instead of turning.
    SceneObject& core = follower(scene, "ColumnCore", ball, {0.0f, kColumnY, 0.0f}, 60.0f);
    SceneObject& coreModel = scene.create("ColumnCoreModel", &core);
    coreModel.setLocalScale({1.0f, 1.0f, 160.0f});
    coreModel.add<MeshRenderer>(assets.columnMesh(), assets.columnMaterial());

    // Passed platforms: first their colliders go (nothing behind the ball can be hit), then,
    // well behind the camera, the platforms themselves.
    SceneObject& find = follower(scene, "PlatformFind", ball, {0.0f, kColumnY, 0.0f}, -6.3f);
    find.add<Collider>(Collider::boxShape({8.0f, 8.0f, 3.7f}, true));
    find.add<PlatformFind>();
    SceneObject& destroy = follower(scene, "DestroyPlatform", ball, {0.0f, kColumnY, 0.0f}, -20.0f);
    destroy.add<Collider>(Collider::boxShape({8.0f, 8.0f, 10.0f}, true));
    destroy.add<DestroyPlatform>();

    // The loss zone. A ball that misses its platform drops into the column between the sides:
    // it crosses the trigger volume first and then comes to rest on the core's top. A ball
    // thrown off the column meets the same pair far below.
    loseVolume(scene, "LoseZone", ball, {0.0f, -1.3f, 0.0f}, {1.25f, 0.3f, 30.0f}, true);
    loseVolume(scene, "LoseCore", ball, {0.0f, kColumnY, 0.0f}, {1.2f, 1.2f, 30.0f}, false);
    loseVolume(scene, "LoseFloor", ball, {0.0f, -12.0f, 0.0f}, {40.0f, 1.0f, 60.0f}, true);
    loseVolume(scene, "LoseFloorBody", ball, {0.0f, -14.0f, 0.0f}, {40.0f, 1.0f, 60.0f}, false);

    // The camera rig stands at (0, ball y / 5, ball z); the camera looks down the course.
    SceneObject& rig = scene.create("camRot");
    SceneObject& camera = scene.create("Main Camera", &rig);
    camera.setLocalPosition({0.0f, 3.5f, -8.5f});
    camera.setLocalRotation(eulerDegrees(13.6f, 0.0f, 0.0f));
    camera.add<Camera>();

    SceneObject& sun = scene.create("Directional Light");
    sun.setRotation(eulerDegrees(50.0f, -30.0f, 0.0f));
    sun.add<Light>();
}

}  // namespace ch
