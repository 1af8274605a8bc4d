#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/UiTree.h"
#include "platform/Assets.h"
#include "platform/Math.h"

namespace ch {

/// The user interface of one frame as triangles, in canvas units, ready for one shader: shapes
/// are signed-distance rounded boxes and rings (drawn crisp at any size), glyphs come from the
/// font atlas, sprites from their own textures. Draws break only where the sprite changes.
class UiBatch {
  public:
    enum class Mode { Shape = 0, Sprite = 1, Glyph = 2 };

    struct Vertex {
        float x, y;    ///< canvas units
        float u, v;    ///< atlas or sprite coordinates
        float lx, ly;  ///< position relative to the shape's centre
        float hx, hy;  ///< the shape's half size
        float radius;  ///< corner radius
        /// Ring width (0 fills the shape); for glyphs, how far below the edge value the ink
        /// starts (outlines draw a second, wider glyph behind).
        float thickness;
        float softness;  ///< canvas units of edge blur (glows)
        float mode;
        std::uint8_t r, g, b, a;
    };
    struct Draw {
        int first = 0;
        int count = 0;
        std::shared_ptr<const TextureData> sprite;  ///< Sprite mode's texture
    };

    /// A shape round `rect`: rounded box of `radius` (clamped to the half size), filled or a
    /// ring of `thickness`, blurred by `softness`. `margin` grows the drawn quad beyond the
    /// shape, for glows that spill out.
    struct Shape {
        float radius = 0.0f;
        float thickness = 0.0f;
        float softness = 0.0f;
        float margin = 0.0f;
    };

    void clear();
    void shape(const UiRect& rect, Color color, const Shape& s);
    /// The shape drawn only inside `clip` (in canvas units, within the quad).
    void shapeClipped(const UiRect& rect, const UiRect& clip, Color color, const Shape& s);
    /// The shape drawn only inside a triangle fan (points relative to the rect's centre).
    void shapeFan(const UiRect& rect, const std::vector<Vec2>& fan, Color color, const Shape& s);
    /// A sprite filling `rect` (clipped to `clip`), masked by the shape.
    void sprite(const UiRect& rect, const UiRect& clip,
                const std::shared_ptr<const TextureData>& texture, Color color, const Shape& s);
    void spriteFan(const UiRect& rect, const std::vector<Vec2>& fan,
                   const std::shared_ptr<const TextureData>& texture, Color color, const Shape& s);
    /// One glyph quad: corners in canvas units, atlas coordinates, the ink threshold offset.
    void glyph(Vec2 bottomLeft, Vec2 topRight, Vec2 uv0, Vec2 uv1, Color color, float inkOffset);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<Draw>& draws() const { return draws_; }

  private:
    Vertex make(Vec2 p, Vec2 uv, const UiRect& rect, Color color, const Shape& s, Mode mode) const;
    void push(const Vertex& v, const std::shared_ptr<const TextureData>& sprite);
    void quad(const UiRect& rect, const UiRect& area, Color color, const Shape& s, Mode mode,
              const std::shared_ptr<const TextureData>& sprite);
    void fan(const UiRect& rect, const std::vector<Vec2>& points, Color color, const Shape& s,
             Mode mode, const std::shared_ptr<const TextureData>& sprite);

    std::vector<Vertex> vertices_;
    std::vector<Draw> draws_;
    std::shared_ptr<const TextureData> none_;
};

}  // namespace ch
