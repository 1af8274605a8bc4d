#pragma once

#include <array>
#include <cstdint>

namespace ch {

/// Where the course stands, in world units. The ball hops along the run's axis (x = 0, y = 0);
/// the column turns about its own line (x = 0, y = kColumnY) beneath it, and the platforms stand
/// on its four sides, kPlatformStep apart along z.
struct CourseGeometry {
    /// y of the column's line; the column, its core and the volumes that travel with the ball
    /// stand on it, and so does the platform a resumed run is put back on.
    static constexpr float kColumnY = -2.66f;
    /// Platforms and token tries of one stretch of course.
    static constexpr int kStretch = 101;
    /// z between two platforms of the course, and between two token tries.
    static constexpr std::int32_t kPlatformStep = 5;
    static constexpr std::int32_t kTokenStep = 5;
    /// z from a token try's base to its token, between two platforms.
    static constexpr float kTokenOffset = 2.5f;

    /// A side of the column as a platform stands on it: its centre and the pitch, in degrees,
    /// that turns a platform's face outward. The sides are not quite the same distance from
    /// the column's line.
    struct Side {
        float x, y, pitch;
    };
    /// Top, -x, bottom, +x: the sides 1 to 4.
    static constexpr std::array<Side, 4> kSides{{
        {0.0f, -0.635f, -90.0f},
        {-2.025146f, kColumnY, -180.0f},
        {0.0f, -4.685085f, 90.0f},
        {2.025024f, kColumnY, 0.0f},
    }};
};

}  // namespace ch
