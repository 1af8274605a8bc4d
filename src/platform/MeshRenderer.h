#pragma once

#include <memory>

#include "platform/Assets.h"
#include "platform/Component.h"

namespace ch {

/// Draws a mesh at its object's world pose and scale.
class MeshRenderer : public Component {
  public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const MeshData> m, Material mat)
        : mesh(std::move(m)), material(std::move(mat)) {}

    std::shared_ptr<const MeshData> mesh;
    Material material;
};

}  // namespace ch
