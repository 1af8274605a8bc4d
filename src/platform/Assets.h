#pragma once
// Data of the procedural assets that components point at: meshes, textures and sounds. Made
// once by src/content and shared (std::shared_ptr<const ...>) by every object that shows them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace ch {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec2 uv{0.0f};
    /// 0..1 per vertex: how strongly the material's emission shows here (edges glow, faces not).
    float glow = 0.0f;
};

/// Triangles in the object's own space, counterclockwise seen from outside.
struct MeshData {
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    /// The same shape in fewer triangles, drawn instead where it is small enough on screen
    /// (tiny triangles are what a software rasteriser pays most for), or nullptr.
    std::shared_ptr<const MeshData> coarse;
    /// How far the coarse shape's outline strays from this one's, as a share of the mesh's
    /// radius: the renderer draws it while that is within the quality level's
    /// `QualityPreset::coarseOutlinePixels`.
    float coarseError = 0.0f;
};

/// RGBA8 pixels, rows from the top.
struct TextureData {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool repeat = true;
};

/// Mono 32-bit float samples in -1..1.
struct SoundClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
};

struct Material {
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Added light, shown where the mesh's vertices glow (MeshVertex::glow) and, scaled by
    /// `emissionFill`, everywhere else.
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};
    float emissionFill = 0.0f;
    std::shared_ptr<const TextureData> texture;
    /// Optional glowing pattern in its own colours, added as light on top of `emission` (black
    /// adds nothing); uses the mesh's uv like `texture`.
    std::shared_ptr<const TextureData> emissionMap;
    Vec2 uvScroll{0.0f};  ///< texture units per second
    bool transparent = false;
    bool unlit = false;
};

/// The scene's sky: a vertical gradient with a glow band and stars.
struct SkyMaterial {
    std::string name;
    Color zenith{0.02f, 0.02f, 0.08f, 1.0f};
    Color horizon{0.2f, 0.05f, 0.3f, 1.0f};
    Color ground{0.0f, 0.0f, 0.02f, 1.0f};
    Color glow{0.0f, 0.8f, 1.0f, 1.0f};  ///< the band just above the horizon
    float stars = 0.5f;                  ///< 0 none .. 1 many
};

}  // namespace ch
