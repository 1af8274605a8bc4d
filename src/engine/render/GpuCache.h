#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/Assets.h"

namespace ch {

/// A mesh uploaded to the GPU: its vertex array (attributes 0 position, 1 normal, 2 uv, 3 glow)
/// and buffers.
struct GpuMesh {
    unsigned int vao = 0;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    int indexCount = 0;
    float radius = 0.0f;  ///< of the sphere round the mesh's origin that holds it (own units)
};

/// Meshes and textures uploaded once per shared asset and kept while something still holds the
/// asset. Keyed by the asset's address, checked against a weak reference, so an address reused
/// by a new asset is never mistaken for the old one. Needs a current context.
class GpuCache {
  public:
    GpuCache() = default;
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    const GpuMesh& mesh(const std::shared_ptr<const MeshData>& data);
    /// The texture's name (0 for none).
    unsigned int texture(const std::shared_ptr<const TextureData>& data);
    /// Frees the GPU copies of assets nobody holds any more.
    void sweep();

    std::size_t meshCount() const { return meshes_.size(); }
    std::size_t textureCount() const { return textures_.size(); }

  private:
    struct MeshEntry {
        std::weak_ptr<const MeshData> source;
        GpuMesh gpu;
    };
    struct TextureEntry {
        std::weak_ptr<const TextureData> source;
        unsigned int name = 0;
    };
    static void release(GpuMesh& mesh);

    std::unordered_map<const MeshData*, MeshEntry> meshes_;
    std::unordered_map<const TextureData*, TextureEntry> textures_;
};

}  // namespace ch
