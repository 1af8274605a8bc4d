#include "engine/ui/UiBatch.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"

namespace ch {

namespace {
std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// How many draws back a shape looks for one of its look: far enough for a screen of buttons
// and their labels, few enough that the search stays cheap.
constexpr int kLookBack = 12;
}  // namespace

unsigned UiBatch::lookOf(const Shape& s, const UiRect& rect, Vec2 lo, Vec2 hi) const {
    unsigned look = kFlat;
    if (s.radius > 0.0f || s.thickness > 0.0f || s.softness > 0.0f || s.margin > 0.0f) {
        look |= kEdge;
    } else if (!onPixelGrid(rect, lo, hi)) {
        look |= kEdge;
    }
    if (s.border > 0.0f && s.borderColor.a > 0.0f) {
        look |= kEdge | kBorder;
    }
    return look;
}

bool UiBatch::onPixelGrid(const UiRect& rect, Vec2 lo, Vec2 hi) const {
    if (pixelScale_.x <= 0.0f || pixelScale_.y <= 0.0f) {
        return false;
    }
    // The canvas's corner (-540, -960) is a pixel corner. A drawn side within a pixel of the
    // shape's own side must be that side, on a boundary between pixels; a side further in (a
    // clip) is hard in either look.
    auto sideOk = [](float drawn, float own, float corner, float scale) {
        if (std::abs(drawn - own) * scale >= 1.0f) {
            return true;
        }
        const float px = (own - corner) * scale;
        return std::abs(drawn - own) * scale < 1e-3f && std::abs(px - std::round(px)) < 1e-3f;
    };
    const Vec2 own0 = rect.center - rect.size * 0.5f;
    const Vec2 own1 = rect.center + rect.size * 0.5f;
    const float cx = -kCanvasWidth * 0.5f;
    const float cy = -kCanvasHeight * 0.5f;
    const Vec2 k = pixelScale_;
    return sideOk(lo.x, own0.x, cx, k.x) && sideOk(hi.x, own1.x, cx, k.x) &&
           sideOk(lo.y, own0.y, cy, k.y) && sideOk(hi.y, own1.y, cy, k.y);
}

void UiBatch::clear() {
    staged_.clear();
    items_.clear();
    regions_.clear();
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
    v.border = s.border;
    // The sheen fades from the top edge to nothing at the bottom.
    const float top = rect.size.y > 0.0f ? std::clamp(0.5f + v.ly / rect.size.y, 0.0f, 1.0f) : 0.0f;
    const float k = s.sheen * top;
    v.r = byte(color.r + (1.0f - color.r) * k);
    v.g = byte(color.g + (1.0f - color.g) * k);
    v.b = byte(color.b + (1.0f - color.b) * k);
    v.a = byte(color.a);
    v.br = byte(s.borderColor.r);
    v.bg = byte(s.borderColor.g);
    v.bb = byte(s.borderColor.b);
    v.ba = byte(s.borderColor.a);
    return v;
}

void UiBatch::begin(unsigned look, const std::shared_ptr<const TextureData>& sprite, Vec2 lo,
                    Vec2 hi) {
    auto overlaps = [&](const Region& r) {
        return lo.x < r.hi.x && r.lo.x < hi.x && lo.y < r.hi.y && r.lo.y < hi.y;
    };
    int target = -1;
    const int last = static_cast<int>(draws_.size()) - 1;
    for (int d = last; d >= 0 && d >= last - kLookBack; --d) {
        const Draw& draw = draws_[static_cast<std::size_t>(d)];
        if (draw.look == look && draw.sprite == sprite) {
            target = d;
            break;
        }
        // What this draw holds lies over anything earlier: a shape beneath it cannot go back
        // past it.
        if (overlaps(regions_[static_cast<std::size_t>(d)])) {
            break;
        }
    }
    if (target < 0) {
        target = static_cast<int>(draws_.size());
        draws_.push_back({0, 0, look, (look & kSprite) != 0 ? sprite : nullptr});
        regions_.push_back({lo, hi});
    } else {
        Region& r = regions_[static_cast<std::size_t>(target)];
        r.lo = min(r.lo, lo);
        r.hi = max(r.hi, hi);
    }
    items_.push_back({target, static_cast<int>(staged_.size()), 0});
}

void UiBatch::push(const Vertex& v) {
    staged_.push_back(v);
    ++items_.back().count;
}

void UiBatch::finish() {
    // Counting sort of the shapes by draw, keeping their painted order within a draw.
    offsets_.assign(draws_.size() + 1, 0);
    for (const Item& item : items_) {
        offsets_[static_cast<std::size_t>(item.draw) + 1] += item.count;
    }
    for (std::size_t d = 0; d < draws_.size(); ++d) {
        offsets_[d + 1] += offsets_[d];
        draws_[d].first = offsets_[d];
        draws_[d].count = 0;
    }
    vertices_.resize(staged_.size());
    for (const Item& item : items_) {
        Draw& draw = draws_[static_cast<std::size_t>(item.draw)];
        std::copy_n(staged_.begin() + item.first, item.count,
                    vertices_.begin() + draw.first + draw.count);
        draw.count += item.count;
    }
}

bool UiBatch::interior(const UiRect& rect, const Shape& s, Vec2 lo, Vec2 hi, Vec2& innerLo,
                       Vec2& innerHi) const {
    // A sheen's colours would be cut at new vertices (bytes, not the interpolated values), and a
    // bordered ring is rare enough to leave whole.
    if (pixelScale_.x <= 0.0f || pixelScale_.y <= 0.0f || s.sheen > 0.0f ||
        (s.thickness > 0.0f && s.border > 0.0f)) {
        return false;
    }
    // What the edge program works with (ui.frag): the larger pixel, in canvas units, and the
    // smoothing width.
    const float pixel = 1.0f / std::min(pixelScale_.x, pixelScale_.y);
    const Vec2 half = rect.size * 0.5f;
    const float radius = std::clamp(s.radius, 0.0f, std::min(half.x, half.y));
    const float soft = std::max(s.softness, pixel);
    // Deeper than this inside the shape's rectangle the rounded box's distance is at least the
    // inset itself, so the edge's smoothing, the border and a ring's band are all behind.
    float inset = std::max(radius, soft * 0.5f);
    if (s.thickness > 0.0f) {
        inset = std::max(radius, s.thickness + soft * 0.5f);
    } else if (s.border > 0.0f && s.borderColor.a > 0.0f) {
        inset = std::max(inset, s.border + pixel * 0.5f);
    }
    inset += 1.0f;  // canvas units of slack for rounding
    innerLo = max(rect.center - half + Vec2(inset), lo);
    innerHi = min(rect.center + half - Vec2(inset), hi);
    const Vec2 inner = innerHi - innerLo;
    const Vec2 all = hi - lo;
    // Worth its own quads only when it is a good part of the shape.
    return inner.x * pixelScale_.x >= 16.0f && inner.y * pixelScale_.y >= 16.0f &&
           inner.x * inner.y >= 0.25f * all.x * all.y;
}

void UiBatch::quad(const UiRect& rect, const UiRect& area, Color color, const Shape& s,
                   const std::shared_ptr<const TextureData>& sprite) {
    const Vec2 lo = area.center - area.size * 0.5f;
    const Vec2 hi = area.center + area.size * 0.5f;
    // Below half a step of alpha (and no border to show) every program discards every pixel.
    if (hi.x <= lo.x || hi.y <= lo.y || (byte(color.a) == 0 && byte(s.borderColor.a) == 0)) {
        return;
    }
    // Sprite coordinates follow the shape's rectangle, v down.
    const Vec2 rlo = rect.center - rect.size * 0.5f;
    auto uvAt = [&](Vec2 p) {
        return Vec2(rect.size.x > 0 ? (p.x - rlo.x) / rect.size.x : 0.0f,
                    rect.size.y > 0 ? 1.0f - (p.y - rlo.y) / rect.size.y : 0.0f);
    };
    const Mode mode = sprite ? Mode::Sprite : Mode::Shape;
    auto piece = [&](unsigned look, Vec2 a, Vec2 b) {
        if (b.x <= a.x || b.y <= a.y) {
            return;
        }
        begin(look, sprite, a, b);
        const Vec2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) {
            push(make(corners[i], uvAt(corners[i]), rect, color, s, mode));
        }
    };
    const unsigned look = lookOf(s, rect, lo, hi) | (sprite ? kSprite : kFlat);
    Vec2 in0, in1;
    if ((look & kEdge) == 0 || !interior(rect, s, lo, hi, in0, in1)) {
        piece(look, lo, hi);
        return;
    }
    // A big shape: its edge band in four strips with the edge program, the inside flat (the
    // same pixels for a fraction of the work), or nothing at all inside a ring.
    piece(look, lo, Vec2(hi.x, in0.y));
    piece(look, Vec2(lo.x, in1.y), hi);
    piece(look, Vec2(lo.x, in0.y), Vec2(in0.x, in1.y));
    piece(look, Vec2(in1.x, in0.y), Vec2(hi.x, in1.y));
    if (s.thickness <= 0.0f) {
        piece(look & kSprite, in0, in1);
    }
}

void UiBatch::fan(const UiRect& rect, const std::vector<Vec2>& points, Color color, const Shape& s,
                  const std::shared_ptr<const TextureData>& sprite) {
    if (points.size() < 3 || color.a <= 0.0f) {
        return;
    }
    Vec2 lo = rect.center + points[0];
    Vec2 hi = lo;
    for (const Vec2& p : points) {
        lo = min(lo, rect.center + p);
        hi = max(hi, rect.center + p);
    }
    begin(lookOf(s, rect, lo, hi) | (sprite ? kSprite : kFlat), sprite, lo, hi);
    const Vec2 rlo = rect.center - rect.size * 0.5f;
    auto vertexAt = [&](Vec2 local) {
        const Vec2 p = rect.center + local;
        const Vec2 uv(rect.size.x > 0 ? (p.x - rlo.x) / rect.size.x : 0.0f,
                      rect.size.y > 0 ? 1.0f - (p.y - rlo.y) / rect.size.y : 0.0f);
        return make(p, uv, rect, color, s, sprite ? Mode::Sprite : Mode::Shape);
    };
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        push(vertexAt(points[0]));
        push(vertexAt(points[i]));
        push(vertexAt(points[i + 1]));
    }
}

void UiBatch::shape(const UiRect& rect, Color color, const Shape& s) {
    const UiRect area{rect.center, rect.size + Vec2(2.0f * s.margin)};
    quad(rect, area, color, s, nullptr);
}

void UiBatch::shapeClipped(const UiRect& rect, const UiRect& clip, Color color, const Shape& s) {
    quad(rect, clip, color, s, nullptr);
}

void UiBatch::shapeFan(const UiRect& rect, const std::vector<Vec2>& points, Color color,
                       const Shape& s) {
    fan(rect, points, color, s, nullptr);
}

void UiBatch::sprite(const UiRect& rect, const UiRect& clip,
                     const std::shared_ptr<const TextureData>& texture, Color color,
                     const Shape& s) {
    quad(rect, clip, color, s, texture);
}

void UiBatch::spriteFan(const UiRect& rect, const std::vector<Vec2>& points,
                        const std::shared_ptr<const TextureData>& texture, Color color,
                        const Shape& s) {
    fan(rect, points, color, s, texture);
}

void UiBatch::glyph(Vec2 bl, Vec2 tr, Vec2 uv0, Vec2 uv1, Color color, float inkOffset) {
    if (color.a <= 0.0f) {
        return;
    }
    const UiRect rect{(bl + tr) * 0.5f, tr - bl};
    Shape s;
    s.thickness = inkOffset;
    begin(kGlyph, nullptr, bl, tr);
    // uv0 is the atlas's top-left (v down), the quad's top-left corner.
    const Vertex v[4] = {make({bl.x, bl.y}, {uv0.x, uv1.y}, rect, color, s, Mode::Glyph),
                         make({tr.x, bl.y}, {uv1.x, uv1.y}, rect, color, s, Mode::Glyph),
                         make({tr.x, tr.y}, {uv1.x, uv0.y}, rect, color, s, Mode::Glyph),
                         make({bl.x, tr.y}, {uv0.x, uv0.y}, rect, color, s, Mode::Glyph)};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
        push(v[i]);
    }
}

}  // namespace ch
