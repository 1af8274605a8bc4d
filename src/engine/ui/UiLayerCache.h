#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/UiBatch.h"

namespace ch {

/// Tells a still interface from a changing one. A menu or a shop waiting for a tap paints the
/// same triangles frame after frame; drawn once into a picture of its own and laid over the scene
/// from there, it costs one read of that picture where it covers the canvas instead of shading
/// every shape, border and letter again (on a software rasteriser the interface of the main menu
/// is half its frame). CPU only: the renderer keeps the picture.
class UiLayerCache {
  public:
    /// Pixels on a side of the squares the picture is laid over by.
    static constexpr int kTile = 32;

    /// Notes that `batch` is drawn into a letterbox of `width` x `height` pixels; true when it is
    /// exactly what the last call noted (the same triangles, looks and sprites, the same size).
    bool sameAsBefore(const UiBatch& batch, int width, int height);
    /// Forgets what was noted: the next call is never the same.
    void forget() { known_ = false; }

    /// Two triangles (x, y pairs, pixels from the letterbox's bottom-left corner) for each run of
    /// kTile-pixel squares in a row that any of the batch's triangles reaches into, with a pixel to
    /// spare round each triangle: every pixel the batch can touch is under them. The six
    /// vertices from `skipped` (a shade over the canvas that is not drawn; -1: none) are left out.
    void coveredTiles(const UiBatch& batch, int width, int height, int skipped,
                      std::vector<float>& out);

  private:
    struct DrawKey {
        int first, count;
        unsigned look;
        const TextureData* sprite;
        bool operator==(const DrawKey&) const = default;
    };
    std::vector<UiBatch::Vertex> vertices_;
    std::vector<DrawKey> draws_;
    std::vector<std::uint8_t> marked_;
    int width_ = 0;
    int height_ = 0;
    bool known_ = false;
};

}  // namespace ch
