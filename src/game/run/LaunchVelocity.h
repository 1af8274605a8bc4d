#pragma once

#include <optional>

#include "platform/Math.h"

namespace ch {

/// The velocity that throws a body from `from` on a ballistic arc through `target` at the
/// elevation `elevationDegrees`, under gravity of length `gravity` (world units per game second
/// squared): the launch in the vertical plane along +z, turned about the vertical axis toward
/// the target. Where no arc at this elevation reaches the target (it stands too far above
/// `from`, or `from` is right on it) there is none.
std::optional<Vec3> launchVelocity(Vec3 from, Vec3 target, float gravity, float elevationDegrees);

}  // namespace ch
