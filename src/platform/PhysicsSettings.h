#pragma once

#include "platform/Math.h"

namespace ch {

/// World-wide physics values.
struct PhysicsSettings {
    /// World units per game second squared.
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    /// Length of one physics step in game seconds.
    static constexpr float kStep = 0.02f;
};

}  // namespace ch
