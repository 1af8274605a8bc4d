#pragma once

#include <memory>
#include <string>

#include "platform/Assets.h"

namespace ch {

/// Procedural meshes, built once and shared. Sizes in world units.
class MeshBuilder {
  public:
    /// A UV sphere of `radius` around the origin.
    static std::shared_ptr<const MeshData> sphere(std::string name, float radius, int rings = 24,
                                                  int segments = 32);
    /// A box of the given half extents with bevelled edges; the bevel's vertices glow (1), the
    /// faces do not (0).
    static std::shared_ptr<const MeshData> bevelledBox(std::string name, Vec3 halfExtents,
                                                       float bevel);
    /// A flat rectangle in the x-y plane facing +z.
    static std::shared_ptr<const MeshData> quad(std::string name, Vec2 halfSize);
};

}  // namespace ch
