#include "engine/render/SkyRenderer.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/QualityPreset.h"
#include "platform/Assets.h"

namespace ch {

namespace {
constexpr float kPi = 3.14159265f;

// The floor's lines (sky_grid.vert): a plane below the eye that follows it in whole cells.
constexpr float kCell = 6.0f;         // world units between floor lines
constexpr float kFloorDepth = 40.0f;  // below the eye
constexpr int kLinesEachWay = 41;     // lines across (x) on each side of the run, and along z
// Pieces a line is cut into, for its fade along it (the vertices carry it): fine, and coarse
// for the quality levels that draw the coarse floor.
constexpr int kFineSegments = 24;
constexpr int kCoarseSegments = 8;
// Where the floor's fade (sky_grid.vert) reaches nothing, in world units from the eye; the eye
// stands within a cell of the floor's centre along z and within this margin of it across.
constexpr float kFloorReach = 260.0f;
constexpr float kFloorSlack = 14.0f;

std::vector<float> domeDirections(std::vector<std::uint32_t>& indices) {
    // Elevations in degrees, closest at the horizon where the band and the gradient bend. The
    // dome stops at kDomeBottom: below it the sky is the ground's colour and nothing else (the
    // gradient reaches the ground at 11.5 degrees down, and the band's light has died out), which
    // the scene's clear paints at a fraction of a drawn pixel's cost.
    const float rings[] = {SkyRenderer::kDomeBottom,
                           -11,
                           -7,
                           -4.5f,
                           -3,
                           -2,
                           -1.2f,
                           -0.6f,
                           0,
                           0.6f,
                           1.2f,
                           2,
                           3,
                           4.5f,
                           6,
                           8,
                           11,
                           15,
                           20,
                           28,
                           38,
                           52,
                           70,
                           90};
    constexpr int kAround = 40;
    std::vector<float> v;
    const int n = static_cast<int>(sizeof(rings) / sizeof(rings[0]));
    for (int r = 0; r < n; ++r) {
        const float e = rings[r] * kPi / 180.0f;
        for (int s = 0; s <= kAround; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / kAround;
            v.insert(v.end(), {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)});
        }
    }
    for (int r = 0; r + 1 < n; ++r) {
        for (int s = 0; s < kAround; ++s) {
            const auto a = static_cast<std::uint32_t>(r * (kAround + 1) + s);
            const auto b = a + static_cast<std::uint32_t>(kAround + 1);
            indices.insert(indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    }
    return v;
}

std::vector<float> starData() {
    // Evenly over the upper half, in a fixed pattern (the sky is the same every night).
    std::uint32_t seed = 0x1234567u;
    auto random01 = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<float> v;
    for (int i = 0; i < SkyRenderer::kStars; ++i) {
        const float y = 0.02f + 0.98f * random01();
        const float a = 2.0f * kPi * random01();
        const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        const float brightness = 0.45f + 0.75f * random01() * random01();
        v.insert(v.end(), {r * std::cos(a), y, r * std::sin(a), brightness, random01() * 60.0f,
                           1.5f + 4.0f * random01(), random01(), random01() * random01()});
    }
    return v;
}

// The floor's line pieces cut `segments` to a line, leaving out those that lie wholly beyond the
// fade's reach (they would add nothing but cost their setup).
std::vector<float> gridLines(int segments) {
    std::vector<float> v;
    const float half = kCell * static_cast<float>(kLinesEachWay - 1);
    for (int i = 0; i < kLinesEachWay * 2 - 1; ++i) {
        const float c = -half + kCell * static_cast<float>(i);
        for (int s = 0; s < segments; ++s) {
            const float t0 = -half + 2.0f * half * static_cast<float>(s) / segments;
            const float t1 = -half + 2.0f * half * static_cast<float>(s + 1) / segments;
            // The piece's nearest point to the floor's centre.
            const float along = t0 > 0.0f ? t0 : (t1 < 0.0f ? -t1 : 0.0f);
            if (std::sqrt(c * c + along * along) > kFloorReach + kFloorSlack) {
                continue;
            }
            // Along z at x = c, and along x at z = c.
            v.insert(v.end(), {c, t0, c, t1, t0, c, t1, c});
        }
    }
    return v;
}

void setColor(GlProgram& p, const char* name, const Color& c) {
    glUniform3f(p.uniform(name), c.r, c.g, c.b);
}
}  // namespace

SkyRenderer::SkyRenderer(ProgramCache& programs) : programs_(programs) {
    std::vector<std::uint32_t> indices;
    const std::vector<float> directions = domeDirections(indices);
    glGenVertexArrays(1, &domeVao_);
    glGenBuffers(1, &domeBuffer_);
    glGenBuffers(1, &domeIndices_);
    glBindVertexArray(domeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, domeBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(directions.size() * sizeof(float)),
                 directions.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    domeIndexCount_ = static_cast<int>(indices.size());

    const std::vector<float> stars = starData();
    glGenVertexArrays(1, &starVao_);
    glGenBuffers(1, &starBuffer_);
    glBindVertexArray(starVao_);
    glBindBuffer(GL_ARRAY_BUFFER, starBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stars.size() * sizeof(float)),
                 stars.data(), GL_STATIC_DRAW);
    for (GLuint i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(
            i, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
            reinterpret_cast<const void*>(static_cast<std::size_t>(i) * 4 * sizeof(float)));
        glVertexAttribDivisor(i, 1);
    }

    std::vector<float> grid = gridLines(kFineSegments);
    fineGridVertices_ = static_cast<int>(grid.size() / 2);
    const std::vector<float> coarse = gridLines(kCoarseSegments);
    grid.insert(grid.end(), coarse.begin(), coarse.end());
    glGenVertexArrays(1, &gridVao_);
    glGenBuffers(1, &gridBuffer_);
    glBindVertexArray(gridVao_);
    glBindBuffer(GL_ARRAY_BUFFER, gridBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    coarseGridVertices_ = static_cast<int>(coarse.size() / 2);
    glBindVertexArray(0);
    ok_ = true;
}

SkyRenderer::~SkyRenderer() {
    const GLuint vaos[] = {domeVao_, starVao_, gridVao_};
    glDeleteVertexArrays(3, vaos);
    const GLuint buffers[] = {domeBuffer_, domeIndices_, starBuffer_, gridBuffer_};
    glDeleteBuffers(4, buffers);
}

GlProgram* SkyRenderer::dome(DrawOutput output) {
    return programs_.get(ProgramCache::Kind::SkyDome, static_cast<std::uint32_t>(output),
                         {"sky_dome.vert", "sky_flat.frag", kSceneOutputs},
                         [output] { return std::string(outputDefines(output)); });
}

GlProgram* SkyRenderer::stars(DrawOutput output) {
    return programs_.get(ProgramCache::Kind::SkyStars, static_cast<std::uint32_t>(output),
                         {"sky_stars.vert", "sky_stars.frag", kSceneOutputs}, [output] {
                             return std::string(outputDefines(output)) + "#define ADDED 1\n";
                         });
}

GlProgram* SkyRenderer::grid(DrawOutput output) {
    return programs_.get(ProgramCache::Kind::SkyGrid, static_cast<std::uint32_t>(output),
                         {"sky_grid.vert", "sky_flat.frag", kSceneOutputs}, [output] {
                             return std::string(outputDefines(output)) + "#define ADDED 1\n";
                         });
}

void SkyRenderer::compileAll() {
    for (int o = 0; o < kDrawOutputs; ++o) {
        dome(static_cast<DrawOutput>(o));
        stars(static_cast<DrawOutput>(o));
        grid(static_cast<DrawOutput>(o));
    }
}

void SkyRenderer::draw(const SkyMaterial& sky, const View& view, const QualityPreset& quality,
                       DrawOutput output, float realSeconds) {
    drawCalls_ = 0;
    if (!ok_) {
        return;
    }
    // On the far plane behind what is drawn already: the depth test turns the sky away wherever
    // something stands in front, so its pixels are shaded once at most.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    if (!drawDome(sky, view, output)) {
        return;
    }
    // Light adds: stars and neon lines.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    drawStars(sky, view, quality, output, realSeconds);
    if (!drawGrid(sky, view, quality, output)) {
        glDisable(GL_BLEND);
        return;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LESS);
    glBindVertexArray(0);
}

bool SkyRenderer::drawDome(const SkyMaterial& sky, const View& view, DrawOutput output) {
    // The glow pass leaves the dome out: its bloom is in the picture's dome already.
    if (output == DrawOutput::Glow) {
        return true;
    }
    GlProgram* domeProgram = dome(output);
    if (domeProgram == nullptr) {
        return false;
    }
    GlProgram& d = *domeProgram;
    d.use();
    glUniformMatrix4fv(d.uniform("uRotationProjection"), 1, GL_FALSE,
                       glm::value_ptr(view.rotationProjection));
    setColor(d, "uZenith", sky.zenith);
    setColor(d, "uHorizon", sky.horizon);
    setColor(d, "uGround", sky.ground);
    setColor(d, "uGlowColor", sky.glow);
    // The spread in the dome's own measure, the sine of the elevation: near the horizon a clip
    // unit up is 1 / projectionScaleY of it.
    const float spread = 2.0f * bloomSpread_ /
                         static_cast<float>(std::max(view.viewportHeight, 1)) /
                         std::max(view.projectionScaleY, 1e-3f);
    glUniform2f(d.uniform("uBloom"), bloomStrength_, spread);
    shade_.apply(d);
    glBindVertexArray(domeVao_);
    glDrawElements(GL_TRIANGLES, domeIndexCount_, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
    return true;
}

void SkyRenderer::drawStars(const SkyMaterial& sky, const View& view, const QualityPreset& quality,
                            DrawOutput output, float realSeconds) {
    // A lower level draws a share of the sky's stars: they lie in random order, so any share is
    // an even thinning.
    const int starCount = static_cast<int>(
        std::lround(std::clamp(sky.stars, 0.0f, 1.0f) * std::clamp(quality.starShare, 0.0f, 1.0f) *
                    static_cast<float>(kStars)));
    GlProgram* starProgram = starCount > 0 && output != DrawOutput::Glow ? stars(output) : nullptr;
    if (starProgram == nullptr) {
        return;
    }
    GlProgram& s = *starProgram;
    s.use();
    glUniformMatrix4fv(s.uniform("uRotationProjection"), 1, GL_FALSE,
                       glm::value_ptr(view.rotationProjection));
    glUniform2f(s.uniform("uPixel"), 2.0f / static_cast<float>(std::max(view.viewportWidth, 1)),
                2.0f / static_cast<float>(std::max(view.viewportHeight, 1)));
    glUniform1f(s.uniform("uTime"), quality.detailedShading ? realSeconds : 0.0f);
    shade_.apply(s);
    glBindVertexArray(starVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, starCount);
    ++drawCalls_;
}

bool SkyRenderer::drawGrid(const SkyMaterial& sky, const View& view, const QualityPreset& quality,
                           DrawOutput output) {
    GlProgram* gridProgram = grid(output);
    if (gridProgram == nullptr) {
        return false;
    }
    GlProgram& g = *gridProgram;
    g.use();
    glUniformMatrix4fv(g.uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(view.viewProjection));
    const Vec3 origin(0.0f, view.eye.y - kFloorDepth, std::floor(view.eye.z / kCell) * kCell);
    glUniform3f(g.uniform("uOrigin"), origin.x, origin.y, origin.z);
    glUniform3f(g.uniform("uEye"), view.eye.x, view.eye.y, view.eye.z);
    setColor(g, "uGlowColor", sky.glow);
    glUniform1f(g.uniform("uStrength"),
                (quality.detailedShading ? 1.0f : 0.7f) / std::max(view.pixelScale, 1.0f));
    shade_.apply(g);
    glBindVertexArray(gridVao_);
    if (quality.fineFloor) {
        glDrawArrays(GL_LINES, 0, fineGridVertices_);
    } else {
        glDrawArrays(GL_LINES, fineGridVertices_, coarseGridVertices_);
    }
    ++drawCalls_;
    return true;
}

}  // namespace ch
