#include "engine/ui/UiBatch.h"

#include <algorithm>
#include <cmath>

namespace ch {

namespace {
std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

void UiBatch::clear() {
    vertices_.clear();
    draws_.clear();
}

UiBatch::Vertex UiBatch::make(Vec2 p, Vec2 uv, const UiRect& rect, Color color, const Shape& s,
                              Mode mode) const {
    const Vec2 half = rect.size * 0.5f;
    Vertex v{};
    v.x = p.x;
    v.y = p.y;
    v.u = uv.x;
    v.v = uv.y;
    v.lx = p.x - rect.center.x;
    v.ly = p.y - rect.center.y;
    v.hx = half.x;
    v.hy = half.y;
    v.radius = std::clamp(s.radius, 0.0f, std::min(half.x, half.y));
    v.thickness = s.thickness;
    v.softness = s.softness;
    v.mode = static_cast<float>(mode);
    v.r = byte(color.r);
    v.g = byte(color.g);
    v.b = byte(color.b);
    v.a = byte(color.a);
    return v;
}

void UiBatch::push(const Vertex& v, const std::shared_ptr<const TextureData>& sprite) {
    const bool spriteMode = v.mode == static_cast<float>(Mode::Sprite);
    // Shapes and glyphs draw with any sprite bound; only a sprite of its own breaks a draw.
    if (draws_.empty() ||
        (spriteMode && draws_.back().sprite != sprite && draws_.back().sprite != nullptr)) {
        draws_.push_back({static_cast<int>(vertices_.size()), 0, spriteMode ? sprite : none_});
    } else if (spriteMode && draws_.back().sprite == nullptr) {
        draws_.back().sprite = sprite;
    }
    vertices_.push_back(v);
    ++draws_.back().count;
}

void UiBatch::quad(const UiRect& rect, const UiRect& area, Color color, const Shape& s, Mode mode,
                   const std::shared_ptr<const TextureData>& sprite) {
    const Vec2 lo = area.center - area.size * 0.5f;
    const Vec2 hi = area.center + area.size * 0.5f;
    if (hi.x <= lo.x || hi.y <= lo.y || color.a <= 0.0f) {
        return;
    }
    // Sprite coordinates follow the shape's rectangle, v down.
    const Vec2 rlo = rect.center - rect.size * 0.5f;
    auto uvAt = [&](Vec2 p) {
        return Vec2(rect.size.x > 0 ? (p.x - rlo.x) / rect.size.x : 0.0f,
                    rect.size.y > 0 ? 1.0f - (p.y - rlo.y) / rect.size.y : 0.0f);
    };
    const Vec2 corners[4] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        push(make(corners[i], uvAt(corners[i]), rect, color, s, mode), sprite);
    }
}

void UiBatch::fan(const UiRect& rect, const std::vector<Vec2>& points, Color color, const Shape& s,
                  Mode mode, const std::shared_ptr<const TextureData>& sprite) {
    if (points.size() < 3 || color.a <= 0.0f) {
        return;
    }
    const Vec2 rlo = rect.center - rect.size * 0.5f;
    auto vertexAt = [&](Vec2 local) {
        const Vec2 p = rect.center + local;
        const Vec2 uv(rect.size.x > 0 ? (p.x - rlo.x) / rect.size.x : 0.0f,
                      rect.size.y > 0 ? 1.0f - (p.y - rlo.y) / rect.size.y : 0.0f);
        return make(p, uv, rect, color, s, mode);
    };
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        push(vertexAt(points[0]), sprite);
        push(vertexAt(points[i]), sprite);
        push(vertexAt(points[i + 1]), sprite);
    }
}

void UiBatch::shape(const UiRect& rect, Color color, const Shape& s) {
    const UiRect area{rect.center, rect.size + Vec2(2.0f * s.margin)};
    quad(rect, area, color, s, Mode::Shape, none_);
}

void UiBatch::shapeClipped(const UiRect& rect, const UiRect& clip, Color color, const Shape& s) {
    quad(rect, clip, color, s, Mode::Shape, none_);
}

void UiBatch::shapeFan(const UiRect& rect, const std::vector<Vec2>& points, Color color,
                       const Shape& s) {
    fan(rect, points, color, s, Mode::Shape, none_);
}

void UiBatch::sprite(const UiRect& rect, const UiRect& clip,
                     const std::shared_ptr<const TextureData>& texture, Color color,
                     const Shape& s) {
    quad(rect, clip, color, s, Mode::Sprite, texture);
}

void UiBatch::spriteFan(const UiRect& rect, const std::vector<Vec2>& points,
                        const std::shared_ptr<const TextureData>& texture, Color color,
                        const Shape& s) {
    fan(rect, points, color, s, Mode::Sprite, texture);
}

void UiBatch::glyph(Vec2 bl, Vec2 tr, Vec2 uv0, Vec2 uv1, Color color, float inkOffset) {
    if (color.a <= 0.0f) {
        return;
    }
    const UiRect rect{(bl + tr) * 0.5f, tr - bl};
    Shape s;
    s.thickness = inkOffset;
    // uv0 is the atlas's top-left (v down), the quad's top-left corner.
    const Vertex v[4] = {make({bl.x, bl.y}, {uv0.x, uv1.y}, rect, color, s, Mode::Glyph),
                         make({tr.x, bl.y}, {uv1.x, uv1.y}, rect, color, s, Mode::Glyph),
                         make({tr.x, tr.y}, {uv1.x, uv0.y}, rect, color, s, Mode::Glyph),
                         make({bl.x, tr.y}, {uv0.x, uv0.y}, rect, color, s, Mode::Glyph)};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        push(v[i], none_);
    }
}

}  // namespace ch
