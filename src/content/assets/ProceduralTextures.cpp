#include "content/assets/ProceduralTextures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

namespace ch {

namespace {
constexpr float kPi = 3.14159265f;

Color rgb(int r, int g, int b) {
    return Color::rgba8(r, g, b);
}

Color mixColor(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

bool inCircle(Vec2 p, Vec2 c, float r) {
    return distance(p, c) <= r;
}

// 1 on a line of half-width `w` around the value `v` (in the same units), soft by `soft`.
float band(float d, float w, float soft) {
    return std::clamp((w + soft - std::abs(d)) / std::max(soft, 1e-4f), 0.0f, 1.0f);
}
}  // namespace

bool ProceduralTextures::inStar(Vec2 p, Vec2 centre, float r, float angle) {
    // The star is the union of five triangles (centre, two inner corners around a point) and
    // the inner pentagon; test by angle sector.
    const Vec2 d = p - centre;
    const float dist = length(d);
    if (dist > r) {
        return false;
    }
    const float inner = r * 0.381966f;  // regular star: inner/outer = 1 / golden ratio squared
    float a = std::atan2(d.y, d.x) - angle;
    const float sector = 2.0f * kPi / 5.0f;
    a = std::fmod(std::fmod(a, sector) + sector, sector);  // 0..sector from a point
    if (a > sector * 0.5f) {
        a = sector - a;  // symmetric about the point
    }
    // Edge from the point (angle 0, radius r) to the inner corner (angle sector/2, inner).
    const Vec2 tip(r, 0.0f);
    const Vec2 corner(inner * std::cos(sector * 0.5f), inner * std::sin(sector * 0.5f));
    const Vec2 q(dist * std::cos(a), dist * std::sin(a));
    // Inside when on the centre's side of the edge line.
    const Vec2 e = corner - tip;
    const float side = e.x * (q.y - tip.y) - e.y * (q.x - tip.x);
    return side >= 0.0f;
}

std::shared_ptr<const TextureData> ProceduralTextures::paint(
    std::string name, int width, int height, const std::function<Color(Vec2)>& colourAt,
    bool repeat, int samples) {
    auto t = std::make_shared<TextureData>();
    t->name = std::move(name);
    t->width = width;
    t->height = height;
    t->repeat = repeat;
    t->rgba.resize(static_cast<std::size_t>(width * height * 4));
    const int n = std::max(samples, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const Vec2 uv(
                        (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / n) / width,
                        (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / n) / height);
                    const Color c = colourAt(uv);
                    // Premultiplied while averaging, so see-through samples do not darken.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const float count = static_cast<float>(n * n);
            const float alpha = a / count;
            const float inv = a > 0.0f ? 1.0f / a : 0.0f;
            const std::size_t i = static_cast<std::size_t>((y * width + x) * 4);
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            t->rgba[i] = byte(r * inv);
            t->rgba[i + 1] = byte(g * inv);
            t->rgba[i + 2] = byte(b * inv);
            t->rgba[i + 3] = byte(alpha);
        }
    }
    return t;
}

namespace {
// The six flags, each painted to its own construction sheet.

std::shared_ptr<const TextureData> flagTurkey() {
    const Color white = rgb(255, 255, 255);
    // Turkey: height G; crescent of circles 0.5G and 0.4G across, 0.5G and 0.5625G from
    // the hoist; the star 0.25G across, its centre 1/3 G beyond the inner circle's.
    const Color red = rgb(227, 10, 23);
    return ProceduralTextures::paint(
        "flagTurkey", 192, 128,
        [=](Vec2 uv) {
            const Vec2 p(uv.x * 1.5f, uv.y);  // in heights
            const bool crescent =
                inCircle(p, {0.5f, 0.5f}, 0.25f) && !inCircle(p, {0.5625f, 0.5f}, 0.2f);
            const bool star =
                ProceduralTextures::inStar(p, {0.5625f + 1.0f / 3.0f, 0.5f}, 0.125f, kPi);
            return crescent || star ? white : red;
        },
        true, 4);
}

std::shared_ptr<const TextureData> flagUSA() {
    const Color white = rgb(255, 255, 255);
    // USA: thirteen stripes, the blue canton over seven of them, fifty stars in nine
    // rows of six and five.
    const Color red = rgb(178, 34, 52);
    const Color blue = rgb(60, 59, 110);
    return ProceduralTextures::paint(
        "flagUSA", 380, 200,
        [=](Vec2 uv) {
            const float h = 1.0f;
            const float w = 1.9f;
            const Vec2 p(uv.x * w, uv.y * h);
            const float cantonW = 0.76f, cantonH = 7.0f / 13.0f;
            if (p.x < cantonW && p.y < cantonH) {
                const float sx = cantonW / 12.0f, sy = cantonH / 10.0f;
                for (int row = 0; row < 9; ++row) {
                    const bool six = row % 2 == 0;
                    for (int col = 0; col < (six ? 6 : 5); ++col) {
                        const Vec2 c(sx * static_cast<float>(six ? 1 + 2 * col : 2 + 2 * col),
                                     sy * static_cast<float>(row + 1));
                        if (ProceduralTextures::inStar(p, c, 0.0308f, -kPi * 0.5f)) {
                            return white;
                        }
                    }
                }
                return blue;
            }
            const int stripe = static_cast<int>(p.y * 13.0f);
            return stripe % 2 == 0 ? red : white;
        },
        true, 3);
}

std::shared_ptr<const TextureData> flagRussia() {
    const Color white = rgb(255, 255, 255);
    return ProceduralTextures::paint(
        "flagRussia", 192, 128,
        [=](Vec2 uv) {
            return uv.y < 1.0f / 3.0f   ? white
                   : uv.y < 2.0f / 3.0f ? rgb(0, 57, 166)
                                        : rgb(213, 43, 30);
        },
        true, 2);
}

std::shared_ptr<const TextureData> flagChina() {
    // China: on a 30 x 20 grid, the great star at (5, 5) three across in radius, four
    // small ones of radius one, each pointing at the great star's centre.
    const Color red = rgb(238, 28, 37);
    const Color yellow = rgb(255, 255, 0);
    return ProceduralTextures::paint(
        "flagChina", 192, 128,
        [=](Vec2 uv) {
            const Vec2 p(uv.x * 30.0f, uv.y * 20.0f);
            // Texture rows run down; the star's "up" point is toward -v.
            if (ProceduralTextures::inStar(p, {5.0f, 5.0f}, 3.0f, -kPi * 0.5f)) {
                return yellow;
            }
            const Vec2 small[4] = {{10, 2}, {12, 4}, {12, 7}, {10, 9}};
            for (const Vec2& c : small) {
                const Vec2 toBig = Vec2(5.0f, 5.0f) - c;
                if (ProceduralTextures::inStar(p, c, 1.0f, std::atan2(toBig.y, toBig.x))) {
                    return yellow;
                }
            }
            return red;
        },
        true, 4);
}

std::shared_ptr<const TextureData> flagIndia() {
    const Color white = rgb(255, 255, 255);
    // India: saffron, white and green, the navy wheel of 24 spokes in the middle.
    const Color navy = rgb(6, 3, 141);
    return ProceduralTextures::paint(
        "flagIndia", 192, 128,
        [=](Vec2 uv) {
            const Vec2 p(uv.x * 1.5f, uv.y);
            const Vec2 c(0.75f, 0.5f);
            const float r = distance(p, c);
            const float wheel = 0.1333f;  // radius: 3/4 of the white band, halved
            if (r <= wheel) {
                if (r >= wheel * 0.86f || r <= wheel * 0.2f) {
                    return navy;
                }
                const float a = std::atan2(p.y - c.y, p.x - c.x);
                const float spoke = std::fmod(a / (2.0f * kPi) * 24.0f + 24.5f, 1.0f) - 0.5f;
                if (std::abs(spoke) * (2.0f * kPi * r / 24.0f) <
                    0.006f + 0.01f * (1.0f - r / wheel)) {
                    return navy;
                }
            }
            return uv.y < 1.0f / 3.0f   ? rgb(255, 153, 51)
                   : uv.y < 2.0f / 3.0f ? white
                                        : rgb(19, 136, 8);
        },
        true, 4);
}

std::shared_ptr<const TextureData> flagItaly() {
    const Color white = rgb(255, 255, 255);
    return ProceduralTextures::paint(
        "flagItaly", 192, 128,
        [=](Vec2 uv) {
            return uv.x < 1.0f / 3.0f   ? rgb(0, 146, 70)
                   : uv.x < 2.0f / 3.0f ? white
                                        : rgb(206, 43, 55);
        },
        true, 2);
}
}  // namespace

std::shared_ptr<const TextureData> ProceduralTextures::flag(int country) {
    switch (std::clamp(country, 1, 6)) {
        case 1:
            return flagTurkey();
        case 2:
            return flagUSA();
        case 3:
            return flagRussia();
        case 4:
            return flagChina();
        case 5:
            return flagIndia();
        default:
            return flagItaly();
    }
}

std::shared_ptr<const TextureData> ProceduralTextures::trail(int trail) {
    // Trails are drawn u along the path, v across; the ribbon itself fades its edges.
    switch (std::clamp(trail, 1, 5)) {
        case 1:
            // A hot white core in cyan.
            return paint("trailDefault", 32, 32, [](Vec2 uv) {
                const float core = 1.0f - std::abs(uv.y - 0.5f) * 2.0f;
                return mixColor(rgb(0, 190, 255), rgb(220, 250, 255), core * core * core);
            });
        case 2:
            // Bubbles: rings of light with clear insides.
            return paint("trailBubble", 128, 64, [](Vec2 uv) {
                const Vec2 p(uv.x * 2.0f, uv.y);
                const std::array<std::array<float, 3>, 5> bubbles{{{0.25f, 0.35f, 0.22f},
                                                                   {0.85f, 0.65f, 0.18f},
                                                                   {1.35f, 0.3f, 0.14f},
                                                                   {1.7f, 0.7f, 0.2f},
                                                                   {0.55f, 0.8f, 0.1f}}};
                float ring = 0.0f;
                for (const auto& b : bubbles) {
                    const float d = distance(p, Vec2(b[0], b[1])) - b[2];
                    ring = std::max(ring, band(d, 0.02f, 0.025f));
                    // A glint on each bubble.
                    ring = std::max(
                        ring, band(distance(p, Vec2(b[0] - b[2] * 0.45f, b[1] - b[2] * 0.45f)),
                                   0.015f, 0.02f));
                }
                const Color glass = rgb(120, 200, 255).withAlpha(0.22f);
                return mixColor(glass, rgb(230, 248, 255), ring);
            });
        case 3: {
            // Seven bands across the ribbon.
            const std::array<Color, 7> bands{rgb(255, 40, 40), rgb(255, 150, 0), rgb(255, 240, 0),
                                             rgb(40, 220, 60), rgb(0, 170, 255), rgb(70, 60, 255),
                                             rgb(190, 40, 255)};
            return paint(
                "trailRainbow", 16, 112,
                [=](Vec2 uv) {
                    const float f = std::clamp(uv.y, 0.0f, 0.9999f) * 7.0f;
                    const int i = static_cast<int>(f);
                    const float t = f - static_cast<float>(i);
                    // Blend the last tenth of each band into the next.
                    const Color next = bands[static_cast<std::size_t>(std::min(i + 1, 6))];
                    return mixColor(bands[static_cast<std::size_t>(i)], next,
                                    std::max(0.0f, t - 0.9f) * 10.0f);
                },
                true, 1);
        }
        case 4:
            return paint(
                "trailFlagBase", 8, 8, [](Vec2) { return rgb(255, 255, 255); }, true, 1);
        default:
            // Varnlock: magenta chevrons on violet, pointing back along the path.
            return paint("trailVarnlock", 64, 64, [](Vec2 uv) {
                const float chevron = std::fmod(uv.x * 2.0f + std::abs(uv.y - 0.5f) * 1.2f, 1.0f);
                const float line = band(chevron - 0.5f, 0.12f, 0.06f);
                const float core = 1.0f - std::abs(uv.y - 0.5f) * 2.0f;
                return mixColor(mixColor(rgb(70, 0, 160), rgb(150, 40, 255), core),
                                rgb(255, 60, 220), line);
            });
    }
}

// Longer than most: one short painter per skin, kept side by side with the face's mapping they
// all share (its rim, its aspect), which splitting them apart would repeat.
std::shared_ptr<const TextureData> ProceduralTextures::platformPattern(int skin) {
    // The outward face: u along the run (3.2 units), v across it (2 units). A black rim keeps
    // the other faces, mapped to the corner, dark.
    constexpr int W = 256, H = 160;
    const float aspect = 1.6f;
    auto inFace = [](Vec2 uv) {
        return uv.x > 0.04f && uv.x < 0.96f && uv.y > 0.06f && uv.y < 0.94f;
    };
    const Color black = rgb(0, 0, 0);
    switch (std::clamp(skin, 1, 5)) {
        case 2: {
            // Neon lines: two rails along the run and chevrons between them.
            const Color pink = rgb(255, 0, 200);
            return paint("platformNeons", W, H, [=](Vec2 uv) {
                if (!inFace(uv)) {
                    return black;
                }
                const float rails =
                    std::max(band(uv.y - 0.22f, 0.018f, 0.02f), band(uv.y - 0.78f, 0.018f, 0.02f));
                const float chevron = std::fmod((uv.x + std::abs(uv.y - 0.5f) * 0.6f) * 5.0f, 1.0f);
                const float ch =
                    std::abs(uv.y - 0.5f) < 0.22f ? band(chevron - 0.5f, 0.07f, 0.05f) : 0.0f;
                return scale(pink, std::max(rails, ch * 0.8f));
            });
        }
        case 3: {
            // Half a star, gold, lying on the platform's long edge.
            const Color gold = rgb(255, 210, 40);
            return paint("platformHalfStar", W, H, [=](Vec2 uv) {
                if (!inFace(uv)) {
                    return black;
                }
                const Vec2 p(uv.x * aspect, uv.y);
                const Vec2 c(0.8f, 0.78f);
                const bool in = p.y <= c.y && inStar(p, c, 0.62f, -kPi * 0.5f);
                const bool outline = p.y <= c.y && inStar(p, c, 0.68f, -kPi * 0.5f) && !in;
                const float base =
                    band(uv.y - 0.8f, 0.012f, 0.015f) * (std::abs(p.x - c.x) < 0.7f ? 1.0f : 0.0f);
                return scale(gold, std::max({in ? 0.55f : 0.0f, outline ? 1.0f : 0.0f, base}));
            });
        }
        case 4: {
            // A sun: a glowing disc with rays.
            const Color orange = rgb(255, 130, 0);
            const Color yellow = rgb(255, 220, 60);
            return paint("platformSun", W, H, [=](Vec2 uv) {
                if (!inFace(uv)) {
                    return black;
                }
                const Vec2 p(uv.x * aspect, uv.y);
                const Vec2 c(0.8f, 0.5f);
                const float r = distance(p, c);
                if (r < 0.2f) {
                    return mixColor(yellow, orange, r / 0.2f);
                }
                const float a = std::atan2(p.y - c.y, p.x - c.x);
                const float ray =
                    std::abs(std::fmod(a / (2.0f * kPi) * 12.0f + 12.5f, 1.0f) - 0.5f);
                const float reach = 0.42f;
                if (r < reach && ray < 0.18f * (1.0f - (r - 0.2f) / (reach - 0.2f))) {
                    return scale(orange, 0.9f);
                }
                return scale(orange, band(r - 0.25f, 0.008f, 0.01f) * 0.7f);
            });
        }
        case 5: {
            // Varnlock: nested diamonds and a circuit line, violet.
            const Color violet = rgb(170, 60, 255);
            const Color cyan = rgb(0, 220, 255);
            return paint("platformVarnlock", W, H, [=](Vec2 uv) {
                if (!inFace(uv)) {
                    return black;
                }
                const Vec2 p((uv.x - 0.5f) * aspect, uv.y - 0.5f);
                const float d = std::abs(p.x) * 0.6f + std::abs(p.y);
                const float rings = band(std::fmod(d * 6.0f, 1.0f) - 0.5f, 0.06f, 0.06f) *
                                    (d < 0.45f ? 1.0f : 0.0f);
                const float spine =
                    band(p.y, 0.01f, 0.012f) * (std::abs(p.x) > 0.45f ? 1.0f : 0.0f);
                const float dots =
                    std::abs(p.y) < 0.03f && std::abs(std::abs(p.x) - 0.62f) < 0.03f ? 1.0f : 0.0f;
                return mixColor(scale(violet, rings), cyan, std::max(spine, dots));
            });
        }
        default:
            return nullptr;
    }
}

std::shared_ptr<const TextureData> ProceduralTextures::ballPattern(int ball) {
    // u runs once around the ball, v from pole to pole.
    constexpr int W = 256, H = 128;
    switch (std::clamp(ball, 1, 5)) {
        case 2: {
            // Parallel lines: five rings of latitude.
            const Color c = rgb(0, 255, 200);
            return paint("ballParallel", W, H, [=](Vec2 uv) {
                float line = 0.0f;
                for (int k = 1; k <= 5; ++k) {
                    line = std::max(line, band(uv.y - static_cast<float>(k) / 6.0f, 0.008f, 0.01f));
                }
                return scale(c, line);
            });
        }
        case 3: {
            // Neon lines: meridians and the equator.
            const Color c = rgb(255, 0, 200);
            return paint("ballNeon", W, H, [=](Vec2 uv) {
                const float meridian = band(std::fmod(uv.x * 6.0f, 1.0f) - 0.5f, 0.025f, 0.03f);
                const float equator = band(uv.y - 0.5f, 0.01f, 0.012f);
                return scale(c, std::max(meridian * std::sin(uv.y * kPi), equator));
            });
        }
        case 4: {
            // Two golden spirals.
            const Color c = rgb(255, 200, 0);
            return paint("ballSpiral", W, H, [=](Vec2 uv) {
                const float s = std::fmod(uv.x * 2.0f + uv.y * 3.0f, 1.0f);
                return scale(c, band(s - 0.5f, 0.04f, 0.04f) * std::sin(uv.y * kPi));
            });
        }
        case 5: {
            // Varnlock: a hexagonal web of ember lines.
            const Color c = rgb(255, 70, 0);
            return paint("ballVarnlock", W, H, [=](Vec2 uv) {
                Vec2 p(uv.x * 12.0f, uv.y * 6.0f * 1.1547f);
                // Distance to the edges of a hexagon grid.
                const Vec2 r(1.0f, 1.7320508f);
                const Vec2 h = r * 0.5f;
                auto mod = [](Vec2 a, Vec2 m) {
                    return Vec2(a.x - m.x * std::floor(a.x / m.x),
                                a.y - m.y * std::floor(a.y / m.y));
                };
                const Vec2 a = mod(p, r) - h;
                const Vec2 b = mod(p - h, r) - h;
                const Vec2 g = dot(a, a) < dot(b, b) ? a : b;
                const Vec2 q(std::abs(g.x), std::abs(g.y));
                const float edge = 0.5f - std::max(q.x * 0.5f + q.y * 0.8660254f, q.x);
                return scale(c, band(edge, 0.0f, 0.06f) * std::sin(uv.y * kPi));
            });
        }
        default:
            return nullptr;
    }
}

}  // namespace ch
