#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/Assets.h"

namespace ch {

/// Procedural meshes, built once and shared. Sizes in world units. Triangles wind
/// counterclockwise seen from outside (the cross product of their edges points outward).
class MeshBuilder {
  public:
    /// A UV sphere of `radius` around the origin: u once around (from +x toward +z), v from the
    /// top pole to the bottom one.
    static std::shared_ptr<const MeshData> sphere(std::string name, float radius, int rings = 32,
                                                  int segments = 48);
    /// The same sphere with a coarse version of `coarseRings` x `coarseSegments` (same uv), for
    /// the renderer to draw where the ball is small on screen.
    static std::shared_ptr<const MeshData> sphere(std::string name, float radius, int rings,
                                                  int segments, int coarseRings,
                                                  int coarseSegments);
    /// A box of the given half extents with bevelled edges; the bevel's rims glow (1), the faces
    /// do not (0). Each face maps the texture once; with `uvOnOutwardFaceOnly` only the +z face
    /// does and the others sit on the texture's corner (u, v = 0).
    static std::shared_ptr<const MeshData> bevelledBox(std::string name, Vec3 halfExtents,
                                                       float bevel,
                                                       bool uvOnOutwardFaceOnly = false);
    /// A flat rectangle in the x-y plane facing +z.
    static std::shared_ptr<const MeshData> quad(std::string name, Vec2 halfSize);

    // Parts, for models put together from several.

    /// A closed cylinder along z from -halfLength to +halfLength. `glowLines` lines along it
    /// glow (evenly round, starting at +y); the rest does not.
    static MeshData cylinder(float radius, float halfLength, int segments, int glowLines = 0);
    /// A closed cone along z: base of `radius` at -halfLength, apex at +halfLength.
    static MeshData cone(float radius, float halfLength, int segments);
    /// A convex outline (x-y, either winding) extruded from -halfDepth to +halfDepth along z.
    /// The side walls glow with `sideGlow`, the two faces with `faceGlow`.
    static MeshData prism(const std::vector<Vec2>& outline, float halfDepth, float sideGlow,
                          float faceGlow = 0.0f);
    /// Adds `part` to `into`, moved by `transform` (a rotation, translation and positive scale;
    /// normals follow).
    static void append(MeshData& into, const MeshData& part, const glm::mat4& transform);
    static std::shared_ptr<const MeshData> share(std::string name, MeshData data);
};

}  // namespace ch
