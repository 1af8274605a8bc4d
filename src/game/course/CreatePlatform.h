#pragma once

#include <cstdint>

#include "game/course/CourseGeometry.h"
#include "platform/Behaviour.h"
#include "platform/ObjectTemplate.h"

namespace ch {

/// Lays the course: platforms on the four sides of the column and now and then a power-up token
/// between two of them. Lays the first stretch when the run starts; the ball controller lengthens
/// the course with the same `layStretch`. The two placing operations place one piece at the
/// distances in the public fields and never step them; `layStretch` owns the stepping.
class CreatePlatform : public Behaviour {
  public:
    static constexpr int kStretch = CourseGeometry::kStretch;
    static constexpr std::int32_t kPlatformStep = CourseGeometry::kPlatformStep;
    static constexpr std::int32_t kTokenStep = CourseGeometry::kTokenStep;

    /// How a stretch is laid. The first stretch lays all its platforms before its first token
    /// try; an extension makes each platform's token try right after it. Both give the same
    /// course, but the random numbers are drawn in that order.
    enum class Laying { PlatformsFirst, Interleaved };

    const ObjectTemplate* template1 = nullptr;  ///< platform of skin 1
    const ObjectTemplate* template2 = nullptr;
    const ObjectTemplate* template3 = nullptr;
    const ObjectTemplate* template4 = nullptr;
    const ObjectTemplate* template5 = nullptr;
    std::int32_t rotating = 1;  ///< side for the next platform: 1 top, 2 -x, 3 bottom, 4 +x
    std::int32_t mesafe = 5;    ///< z of the next platform, world units
    const ObjectTemplate* jetpackP = nullptr;
    const ObjectTemplate* doublejumpP = nullptr;
    const ObjectTemplate* x2speedP = nullptr;
    std::int32_t rotatingToken = 1;  ///< kind and side of the next token, 1 to 4
    std::int32_t place = 1;          ///< the last token roll, 1 to 199; 100 places a token
    std::int32_t tokenMesafe = 5;    ///< z base of the next token try; the token goes 2.5 beyond
    std::int32_t templateC = 0;      ///< platform skin 1 to 5, set by the ball controller
    SceneObject* platformRotator = nullptr;  ///< the column everything is placed on

    void onCreate() override;

    /// Places one platform of skin `templateC` on side `rotating` at z `mesafe`.
    void CreatePlatforms();
    /// Places one token on side `rotatingToken` at z `tokenMesafe` + 2.5.
    void CreateTokens();

    /// Lays one stretch from `mesafe` and `tokenMesafe` on: kStretch platforms kPlatformStep
    /// apart, each on a random side, and kStretch token tries kTokenStep apart, each placing a
    /// token with a chance of 1 in 199. Leaves both distances past the stretch.
    void layStretch(Laying laying);

  private:
    void layPlatform();
    void tryToken();
    void placeOnColumn(const ObjectTemplate& templ, Vec3 position, float pitchOffset);
};

}  // namespace ch
