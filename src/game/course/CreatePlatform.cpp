#include "game/course/CreatePlatform.h"

#include "platform/Game.h"
#include "platform/Random.h"
#include "platform/Scene.h"

namespace ch {

void CreatePlatform::onCreate() {
    layStretch(Laying::PlatformsFirst);
}

void CreatePlatform::layStretch(Laying laying) {
    if (laying == Laying::PlatformsFirst) {
        for (int i = 0; i < kStretch; ++i) {
            layPlatform();
        }
        for (int i = 0; i < kStretch; ++i) {
            tryToken();
        }
        return;
    }
    for (int i = 0; i < kStretch; ++i) {
        layPlatform();
        tryToken();
    }
}

void CreatePlatform::layPlatform() {
    rotating = game().random().range(1, 5);
    CreatePlatforms();
    mesafe += kPlatformStep;
}

void CreatePlatform::tryToken() {
    Random& random = game().random();
    rotatingToken = random.range(1, 5);
    place = random.range(1, 200);
    // The step comes before the try: the first try of a stretch stands one step on.
    tokenMesafe += kTokenStep;
    if (place == 100) {
        CreateTokens();
    }
}

void CreatePlatform::CreatePlatforms() {
    const ObjectTemplate* const skins[] = {template1, template2, template3, template4, template5};
    if (templateC < 1 || templateC > 5 || skins[templateC - 1] == nullptr) {
        return;
    }
    if (rotating < 1 || rotating > 4) {
        return;
    }
    const CourseGeometry::Side& s = CourseGeometry::kSides[static_cast<std::size_t>(rotating - 1)];
    placeOnColumn(*skins[templateC - 1], Vec3(s.x, s.y, static_cast<float>(mesafe)), s.pitch);
}

void CreatePlatform::CreateTokens() {
    struct Slot {
        const ObjectTemplate* templ;
        float x, y;
    };
    const Slot slots[] = {
        {doublejumpP, 0.0f, 2.84f},                   // top
        {x2speedP, 5.5f, CourseGeometry::kColumnY},   // +x side
        {jetpackP, 0.0f, -8.16f},                     // bottom
        {x2speedP, -5.5f, CourseGeometry::kColumnY},  // -x side
    };
    if (rotatingToken < 1 || rotatingToken > 4) {
        return;
    }
    const Slot& s = slots[rotatingToken - 1];
    if (s.templ == nullptr) {
        return;
    }
    placeOnColumn(*s.templ,
                  Vec3(s.x, s.y, static_cast<float>(tokenMesafe) + CourseGeometry::kTokenOffset),
                  -90.0f);
}

void CreatePlatform::placeOnColumn(const ObjectTemplate& templ, Vec3 position, float pitchOffset) {
    // The column's rotation x component is added to the pitch as if it were degrees; it is 0
    // while the column has only turned about the run's axis.
    const float c = platformRotator != nullptr ? platformRotator->rotation().x : 0.0f;
    SceneObject& copy =
        scene().instantiate(templ, position, eulerDegrees(pitchOffset + c, 90.0f, 0.0f));
    if (platformRotator != nullptr) {
        copy.setParent(platformRotator, true);
    }
}

}  // namespace ch
