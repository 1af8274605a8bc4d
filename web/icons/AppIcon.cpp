#include "web/icons/AppIcon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/assets/ProceduralTextures.h"

namespace ch {

namespace {
constexpr float kPi = 3.14159265f;

Color mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}
Color add(Color a, Color b, float k) {
    return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k, 1.0f};
}
Color times(Color a, float k) {
    return {a.r * k, a.g * k, a.b * k, 1.0f};
}
// 1 within `w` of zero, fading to 0 over `soft` beyond it.
float band(float d, float w, float soft) {
    return std::clamp(1.0f - (std::abs(d) - w) / soft, 0.0f, 1.0f);
}
float fract(float x) {
    return x - std::floor(x);
}
// A number in 0..1 that looks random for each cell, the same on every machine.
float hash(int x, int y) {
    auto h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// The texture at `uv` (0..1, v down), bilinear, clamped at the edges.
Color sample(const TextureData& t, float u, float v) {
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(t.width - 1);
    const float y = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(t.height - 1);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, t.width - 1), y1 = std::min(y0 + 1, t.height - 1);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto texel = [&](int px, int py) {
        const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(t.width) +
                               static_cast<std::size_t>(px)) *
                              4;
        return Color::rgba8(t.rgba[i], t.rgba[i + 1], t.rgba[i + 2]);
    };
    return mix(mix(texel(x0, y0), texel(x1, y0), fx), mix(texel(x0, y1), texel(x1, y1), fx), fy);
}

// The scene in icon units (0..1, y down; a maskable icon shows more of it around the middle).
// The first sky preset, platform skin 2 and ball 2, in the colours the game gives them.
class Scene {
  public:
    Scene()
        : slabPattern_(ProceduralTextures::platformPattern(2)),
          ballPattern_(ProceduralTextures::ballPattern(2)) {}

    Color at(Vec2 p) const {
        Color c = p.y < kHorizon ? sky(p) : ground(p);
        c = slab(p, c);
        return ball(p, c);
    }

  private:
    static constexpr float kHorizon = 0.56f;
    // The slab's top face runs from kTop (far edge) to kFront (near edge); its front face is
    // kThickness deep; half widths at the two edges.
    static constexpr float kTop = 0.665f, kFront = 0.80f, kThickness = 0.05f;
    static constexpr float kFarHalf = 0.25f, kNearHalf = 0.41f;
    static constexpr Vec2 kBallCentre{0.5f, 0.545f};
    static constexpr float kBallRadius = 0.175f;

    const Color zenith_ = Color::rgba8(4, 4, 22);
    const Color horizon_ = Color::rgba8(60, 10, 90);
    const Color groundColour_ = Color::rgba8(2, 0, 8);
    const Color skyGlow_ = Color::rgba8(0, 220, 255);
    const Color slabBody_ = Color::rgba8(16, 18, 30);
    const Color slabEdge_ = Color::rgba8(255, 0, 220);
    const Color ballBody_ = Color::rgba8(40, 60, 120);
    const Color ballGlow_ = Color::rgba8(0, 255, 200);
    std::shared_ptr<const TextureData> slabPattern_;
    std::shared_ptr<const TextureData> ballPattern_;

    Color sky(Vec2 p) const {
        const float t = std::clamp(p.y / kHorizon, 0.0f, 1.0f);
        Color c = mix(zenith_, horizon_, std::pow(t, 1.6f));
        c = add(c, skyGlow_, 0.85f * std::exp(-(kHorizon - p.y) / 0.035f));
        // Stars: at most one a cell, fewer near the horizon.
        constexpr float kCells = 26.0f;
        const int cx = static_cast<int>(std::floor(p.x * kCells));
        const int cy = static_cast<int>(std::floor(p.y * kCells));
        if (hash(cx, cy) < 0.22f) {
            const Vec2 star((static_cast<float>(cx) + 0.2f + 0.6f * hash(cy, cx)) / kCells,
                            (static_cast<float>(cy) + 0.2f + 0.6f * hash(cx + 7, cy)) / kCells);
            const float r = 0.0015f + 0.002f * hash(cx + 3, cy + 5);
            const float d = std::hypot(p.x - star.x, p.y - star.y);
            c = add(c, Color{0.85f, 0.9f, 1.0f, 1.0f}, band(d, r, r) * (1.0f - t * t));
        }
        return c;
    }

    // The neon grid floor in perspective, fading into the distance.
    Color ground(Vec2 p) const {
        const float below = p.y - kHorizon;
        const float depth = 0.1f / (below + 0.003f);
        const float x = (p.x - 0.5f) * depth * 4.0f;
        const float lineX = band(fract(x + 0.5f) - 0.5f, 0.0f, 0.012f * depth * 4.0f);
        const float z = depth + 0.3f;
        const float lineZ = band(fract(z) - 0.5f, 0.0f, 0.004f * depth * depth / 0.1f);
        const float fade = std::exp(-depth * 0.12f);
        Color c = add(groundColour_, skyGlow_, 0.75f * std::max(lineX, lineZ) * fade);
        return add(c, skyGlow_, 0.45f * std::exp(-below / 0.02f));
    }

    static float halfWidthAt(float y) {
        return kFarHalf + (kNearHalf - kFarHalf) * (y - kTop) / (kFront - kTop);
    }

    // Distance outside the slab's top face (negative inside), in icon units, roughly.
    static float topFaceDistance(Vec2 p) {
        const float slope = (kNearHalf - kFarHalf) / (kFront - kTop);
        const float side =
            (std::abs(p.x - 0.5f) - halfWidthAt(p.y)) / std::sqrt(1.0f + slope * slope);
        return std::max({side, kTop - p.y, p.y - kFront});
    }

    Color slab(Vec2 p, Color under) const {
        const float top = topFaceDistance(p);
        const bool onFront =
            p.y >= kFront && p.y <= kFront + kThickness && std::abs(p.x - 0.5f) <= kNearHalf;
        Color c = under;
        if (top <= 0.0f) {
            // The outward face with the skin's pattern: the run goes into the picture.
            const float s = (p.y - kTop) / (kFront - kTop);
            const float across = (p.x - 0.5f) / halfWidthAt(p.y) * 0.5f + 0.5f;
            c = add(slabBody_, sample(*slabPattern_, 1.0f - s, across), 1.0f);
            // The ball's shadow.
            const Vec2 shadow(p.x - kBallCentre.x, (p.y - (kBallCentre.y + kBallRadius)) / 0.25f);
            const float dark =
                std::clamp(1.0f - std::hypot(shadow.x, shadow.y) / 0.17f, 0.0f, 1.0f);
            c = times(c, 1.0f - 0.7f * dark);
        } else if (onFront) {
            c = times(slabBody_, 0.8f);
        }
        // Glowing rims round both faces, and their light on what lies beside.
        const float front =
            std::max(std::abs(p.x - 0.5f) - kNearHalf,
                     std::abs(p.y - (kFront + kThickness * 0.5f)) - kThickness * 0.5f);
        const float rim = std::min(std::abs(top), std::abs(front));
        c = add(c, slabEdge_, band(rim, 0.0025f, 0.004f));
        const float outside = std::min(std::max(top, 0.0f), std::max(front, 0.0f));
        if (outside > 0.0f) {
            c = add(c, slabEdge_, 0.35f * std::exp(-outside / 0.012f));
        }
        return c;
    }

    Color ball(Vec2 p, Color under) const {
        const Vec2 d((p.x - kBallCentre.x) / kBallRadius, (p.y - kBallCentre.y) / kBallRadius);
        const float r2 = d.x * d.x + d.y * d.y;
        if (r2 > 1.0f) {
            const float gap = (std::sqrt(r2) - 1.0f) * kBallRadius;
            return add(under, ballGlow_, 0.3f * std::exp(-gap / 0.025f));
        }
        // The normal (y down, z toward the viewer), and the light from the upper left.
        const float nz = std::sqrt(1.0f - r2);
        const float lx = -0.45f, ly = -0.65f, lz = 0.61f;
        const float diffuse = std::max(0.0f, d.x * lx + d.y * ly + nz * lz);
        const float hx = lx, hy = ly, hz = lz + 1.0f;
        const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
        const float spec = std::pow(std::max(0.0f, (d.x * hx + d.y * hy + nz * hz) / hl), 60.0f);
        // The pattern round the ball, its axis leaning toward the viewer.
        constexpr float kLean = 0.45f;  // radians
        const float ty = d.y * std::cos(kLean) - nz * std::sin(kLean);
        const float tz = d.y * std::sin(kLean) + nz * std::cos(kLean);
        const float u = std::atan2(d.x, tz) / (2.0f * kPi) + 0.5f;
        const float v = std::acos(std::clamp(ty, -1.0f, 1.0f)) / kPi;
        Color c = times(ballBody_, 0.25f + 0.85f * diffuse);
        c = add(c, ballGlow_, 0.12f);
        c = add(c, sample(*ballPattern_, u, v), 1.0f);
        c = add(c, ballGlow_, 0.7f * std::pow(1.0f - nz, 3.0f));
        return add(c, Color{1.0f, 1.0f, 1.0f, 1.0f}, 0.9f * spec);
    }
};

// Inside the rounded square that fills the icon (corner radius `radius`).
bool inRoundedSquare(Vec2 p, float radius) {
    const float dx = std::max(std::abs(p.x - 0.5f) - (0.5f - radius), 0.0f);
    const float dy = std::max(std::abs(p.y - 0.5f) - (0.5f - radius), 0.0f);
    return dx * dx + dy * dy <= radius * radius;
}
}  // namespace

std::shared_ptr<const TextureData> AppIcon::paint(int size, Shape shape) {
    const Scene scene;
    // A launcher that cuts a circle keeps the middle 80% of a maskable icon: the scene is
    // drawn smaller about the middle, and the sky and floor fill the rest.
    constexpr float kMaskableScale = 0.8f;
    const bool maskable = shape == Shape::Maskable;
    return ProceduralTextures::paint(
        maskable ? "appIconMaskable" : "appIcon", size, size,
        [&](Vec2 uv) {
            if (!maskable && !inRoundedSquare(uv, 0.2f)) {
                return Color{0.0f, 0.0f, 0.0f, 0.0f};
            }
            const Vec2 p = maskable ? Vec2(0.5f) + (uv - Vec2(0.5f)) / kMaskableScale : uv;
            const Color c = scene.at(p);
            return Color{c.r, c.g, c.b, 1.0f};
        },
        false, 3);
}

}  // namespace ch
