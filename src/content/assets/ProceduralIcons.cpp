#include "content/assets/ProceduralIcons.h"

#include <array>

#include "content/assets/ProceduralTextures.h"

namespace ch {

namespace {
// Whether `p` lies inside the convex polygon `points` (either winding).
template <std::size_t N>
bool inside(Vec2 p, const std::array<Vec2, N>& points) {
    bool positive = false, negative = false;
    for (std::size_t i = 0; i < N; ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % N];
        const float side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        positive = positive || side > 0.0f;
        negative = negative || side < 0.0f;
    }
    return !(positive && negative);
}
}  // namespace

std::shared_ptr<const TextureData> ProceduralIcons::crystal() {
    // Texture coordinates, v down: a crown of three facets over a girdle, and a pavilion of
    // three facets down to the point. The light comes from the upper left.
    constexpr float kTop = 0.16f, kGirdle = 0.40f, kPoint = 0.93f;
    const Vec2 tl{0.29f, kTop}, tr{0.71f, kTop}, l{0.05f, kGirdle}, r{0.95f, kGirdle};
    const Vec2 tableL{0.39f, kTop}, tableR{0.61f, kTop}, girdleL{0.30f, kGirdle},
        girdleR{0.70f, kGirdle}, point{0.5f, kPoint};
    struct Facet {
        std::array<Vec2, 4> corners;
        Color color;
    };
    const Facet facets[6] = {
        {{tableL, tableR, girdleR, girdleL}, Color::rgba8(150, 248, 255)},  // the table
        {{tl, tableL, girdleL, l}, Color::rgba8(80, 222, 250)},
        {{tableR, tr, r, girdleR}, Color::rgba8(20, 170, 230)},
        {{l, girdleL, point, point}, Color::rgba8(0, 170, 232)},
        {{girdleL, girdleR, point, point}, Color::rgba8(0, 208, 246)},
        {{girdleR, r, point, point}, Color::rgba8(0, 118, 196)},
    };
    const std::array<Vec2, 5> outline{tl, tr, r, point, l};
    return ProceduralTextures::paint(
        "crystal", 64, 64,
        [&](Vec2 uv) {
            if (!inside(uv, outline)) {
                return Color{0.0f, 0.0f, 0.0f, 0.0f};
            }
            // A glint on the upper left facet.
            const Vec2 glint = uv - Vec2(0.27f, 0.27f);
            if (glint.x * glint.x * 4.0f + glint.y * glint.y * 9.0f < 0.004f) {
                return Color{1.0f, 1.0f, 1.0f, 1.0f};
            }
            for (const Facet& f : facets) {
                if (inside(uv, f.corners)) {
                    return f.color;
                }
            }
            return Color::rgba8(120, 240, 255);  // the seams between facets
        },
        false, 4);
}

}  // namespace ch
