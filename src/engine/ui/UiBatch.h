#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/UiTree.h"
#include "platform/Assets.h"
#include "platform/Math.h"

namespace ch {

/// The user interface of one frame as triangles, in canvas units. Each shape says what its
/// pixels must work out (its look): a flat fill, a signed-distance edge (rounded corners, rings,
/// soft glows drawn crisp at any size), a border over that edge, a sprite, a glyph of the font
/// atlas. Each look has a program of its own, so no pixel pays for what it does not show, and
/// the draws are batched by look: a shape joins an earlier draw of its look when nothing drawn
/// since overlaps it, which keeps the picture exactly as painted in order.
class UiBatch {
  public:
    /// What a draw's fragment program does, as bits.
    enum Look : unsigned {
        kFlat = 0u,    ///< the vertex colour as it is
        kEdge = 1u,    ///< a signed-distance rounded box: corners, rings, softness
        kBorder = 2u,  ///< a border over the edge (always with kEdge)
        kSprite = 4u,  ///< times the draw's sprite
        kGlyph = 8u,   ///< a glyph's coverage from the font atlas (alone)
    };
    static constexpr unsigned kLooks = 16;
    /// What a vertex belongs to (for a reader of the vertices; the programs go by the look).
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
        float mode;      ///< a Mode
        float border;    ///< width of a border drawn over the shape's edge (0: none)
        std::uint8_t r, g, b, a;
        std::uint8_t br, bg, bb, ba;  ///< the border's colour
    };
    struct Draw {
        int first = 0;
        int count = 0;
        unsigned look = kFlat;
        std::shared_ptr<const TextureData> sprite;  ///< with kSprite
    };

    /// A shape round `rect`: rounded box of `radius` (clamped to the half size), filled or a
    /// ring of `thickness`, blurred by `softness`. `margin` grows the drawn quad beyond the
    /// shape, for glows that spill out.
    struct Shape {
        float radius = 0.0f;
        float thickness = 0.0f;
        float softness = 0.0f;
        float margin = 0.0f;
        /// A border of this width and colour over the shape's edge, in the same draw.
        float border = 0.0f;
        Color borderColor{0.0f, 0.0f, 0.0f, 0.0f};
        /// Lightens the top edge's vertices toward white by this share (a soft vertical sheen).
        float sheen = 0.0f;
    };

    /// Pixels per canvas unit across and up of the frame being painted (0: not known). A plain
    /// rectangle whose edges all lie on pixel boundaries is drawn flat; any other keeps the
    /// edge's half-pixel smoothing, so the two looks give the same picture.
    void setPixelScale(Vec2 pixelsPerUnit) { pixelScale_ = pixelsPerUnit; }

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

    /// Lays the shapes' vertices out draw by draw; call once after the last shape, before
    /// reading vertices() and draws().
    void finish();
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<Draw>& draws() const { return draws_; }

    /// The look a shape of `s` round `rect`, drawn over lo..hi (canvas units), needs (kSprite
    /// not included).
    unsigned lookOf(const Shape& s, const UiRect& rect, Vec2 lo, Vec2 hi) const;

  private:
    struct Item {
        int draw;
        int first;  // into staged_
        int count;
    };
    struct Region {
        Vec2 lo, hi;  ///< canvas units: what the draw's shapes cover
    };

    bool onPixelGrid(const UiRect& rect, Vec2 lo, Vec2 hi) const;
    /// The part of lo..hi deep inside the shape round `rect`, where its edge, border and ring no
    /// longer reach (a fill is its plain colour there, a ring empty); false when there is none
    /// worth quads of its own.
    bool interior(const UiRect& rect, const Shape& s, Vec2 lo, Vec2 hi, Vec2& innerLo,
                  Vec2& innerHi) const;
    Vertex make(Vec2 p, Vec2 uv, const UiRect& rect, Color color, const Shape& s, Mode mode) const;
    /// Starts a shape of `look` (and `sprite`) covering lo..hi: finds the draw it joins.
    void begin(unsigned look, const std::shared_ptr<const TextureData>& sprite, Vec2 lo, Vec2 hi);
    void push(const Vertex& v);
    /// `sprite` null draws a shape, else the sprite masked by it.
    void quad(const UiRect& rect, const UiRect& area, Color color, const Shape& s,
              const std::shared_ptr<const TextureData>& sprite);
    void fan(const UiRect& rect, const std::vector<Vec2>& points, Color color, const Shape& s,
             const std::shared_ptr<const TextureData>& sprite);

    std::vector<Vertex> staged_;  // shape by shape, as painted
    std::vector<Item> items_;
    std::vector<Region> regions_;  // one per draw
    std::vector<int> offsets_;
    std::vector<Vertex> vertices_;  // draw by draw
    std::vector<Draw> draws_;
    Vec2 pixelScale_{0.0f};
};

}  // namespace ch
