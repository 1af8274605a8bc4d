#pragma once

#include <memory>

#include "platform/Assets.h"

namespace ch {

/// The game's own models, put together from MeshBuilder's parts. World units.
class GameModels {
  public:
    /// The three power-up tokens, shaped as what they give. They are modelled for the course,
    /// where a token stands with the course's rotation (pitch -90, yaw 90): upright with its
    /// face toward a camera that looks down the run (local +z up, local +x toward the camera).
    /// Each is about one unit across.
    static std::shared_ptr<const MeshData> jetpackToken();
    static std::shared_ptr<const MeshData> doubleJumpToken();
    static std::shared_ptr<const MeshData> x2Token();
    /// The jetpack worn on the ball: two tanks along +y with their nozzles down, the back plate
    /// on the +z side, centred on the origin, about 0.7 x 0.8 x 0.4.
    static std::shared_ptr<const MeshData> jetpack();
    /// The column's round core: radius 1.2 about the z axis from z -0.5 to 0.5 (the scene
    /// stretches it along z), with glowing lines along it.
    static std::shared_ptr<const MeshData> columnCore();
};

}  // namespace ch
