/*
 * Builds triangle meshes in code: each vertex gets a position, a normal, a texture coordinate and
 * a glow, and indices join them counterclockwise as seen from outside. The sphere, box and quad
 * come back named and shared. The cylinder, cone and prism come back by value as loose parts,
 * which append() places into a larger mesh and share() then names and makes read-only. Round parts
 * and prisms run along z from -h to h, and addCap() closes their flat ends. No state is kept
 * between calls.
 */
#include "content/assets/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "bridge/GlmBridge.h"

namespace ch {

namespace {
constexpr float kTau = 6.28318531f;

// Closes a flat end with a fan of triangles from the ring's first point, so the ring must be
// convex and counterclockwise seen from +z. The cap gets its own vertices because its normal
// differs from that of the sides it meets.
void addCap(MeshData& m, const std::vector<Vec2>& ring, float z, float glow, bool facingPlus) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const Vec3 n(0.0f, 0.0f, facingPlus ? 1.0f : -1.0f);
    Vec2 lo(1e9f), hi(-1e9f);
    for (const Vec2& p : ring) {
        lo = min(lo, p);
        hi = max(hi, p);
    }
    // The floor keeps the division below finite when the ring has no extent along an axis.
    const Vec2 span = max(hi - lo, Vec2(1e-6f));
    for (const Vec2& p : ring) {
        m.vertices.push_back({Vec3(p, z), n, (p - lo) / span, glow});
    }
    // A ring of n points gives n - 2 triangles, so four points give 0 1 2 and 0 2 3, and fewer
    // than three give none.
    for (std::uint32_t i = 1; i + 1 < ring.size(); ++i) {
        if (facingPlus) {
            m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
        } else {
            m.indices.insert(m.indices.end(), {base, base + i + 1, base + i});
        }
    }
}
}  // namespace

// Last step for a mesh put together with append(), which copies no name. The data is moved in and
// can't be changed through the returned pointer.
std::shared_ptr<const MeshData> MeshBuilder::share(std::string name, MeshData data) {
    data.name = std::move(name);
    return std::make_shared<const MeshData>(std::move(data));
}

// Makes the sphere twice and hangs the coarse one on the fine one. The coarse one comes first
// because it still needs the name, which the second call moves away.
std::shared_ptr<const MeshData> MeshBuilder::sphere(std::string name, float radius, int rings,
                                                    int segments, int coarseRings,
                                                    int coarseSegments) {
    auto coarse = sphere(name + "Coarse", radius, coarseRings, coarseSegments);
    // The cast is sound only because the other sphere() creates its mesh as a non-const object; on
    // one from share() writing through it would be undefined.
    auto mesh = std::const_pointer_cast<MeshData>(sphere(std::move(name), radius, rings, segments));
    // The outline strays most through the middle of a face, which lies inward by the cosines
    // of half its two angles.
    const float halfAround = 3.14159265f / static_cast<float>(coarseSegments);
    const float halfDown = 3.14159265f / (2.0f * static_cast<float>(coarseRings));
    mesh->coarse = std::move(coarse);
    // A fraction of the radius, not a length. For 18 rings and 28 segments: 1 - cos(pi/28) *
    // cos(pi/36) = 1 - 0.9937 * 0.9962, about 0.010.
    mesh->coarseError = 1.0f - std::cos(halfAround) * std::cos(halfDown);
    return mesh;
}

// A grid of (rings + 1) by (segments + 1) vertices, with the poles on the y axis. The last column
// repeats the first one's positions with u = 1; without it the closing strip would run the texture
// backwards to u = 0.
std::shared_ptr<const MeshData> MeshBuilder::sphere(std::string name, float radius, int rings,
                                                    int segments) {
    auto mesh = std::make_shared<MeshData>();
    mesh->name = std::move(name);
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float theta = v * 3.14159265f;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float phi = u * kTau;
            const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                         std::sin(theta) * std::sin(phi));
            mesh->vertices.push_back({n * radius, n, Vec2(u, v), 0.0f});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a =
                static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + row;
            // The pole rows have one degenerate triangle each; skip it.
            if (r != 0) {
                mesh->indices.insert(mesh->indices.end(), {a, a + 1, b});
            }
            if (r != rings - 1) {
                mesh->indices.insert(mesh->indices.end(), {b, a + 1, b + 1});
            }
        }
    }
    return mesh;
}

// The bevel is flat: both rings of a face lie in its plane, and only the outer ring's tilted
// normals and its glow suggest a rounded edge. Half extents must be above zero, since the texture
// coordinates divide by them.
std::shared_ptr<const MeshData> MeshBuilder::bevelledBox(std::string name, Vec3 h, float bevel,
                                                         bool uvOnOutwardFaceOnly) {
    auto mesh = std::make_shared<MeshData>();
    mesh->name = std::move(name);
    // Each face is an inner rectangle (no glow) framed by a bevel strip whose outer rim glows.
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const Vec3 n = axes[axis] * sign;
            const Vec3 u = axes[(axis + 1) % 3];
            // Taking v from the cross product keeps u, v and n right-handed for both signs, so one
            // index order faces outward on all six faces. It can point along a negative axis,
            // hence the abs below.
            const Vec3 v = cross(n, u);
            const float hu = std::abs(dot(h, u));
            const float hv = std::abs(dot(h, v));
            const float hn = std::abs(dot(h, n));
            // At most half the half extent, so the inner rectangle never closes up: a half extent
            // of 0.135 cuts a bevel of 0.08 to 0.0675.
            const float bu = std::min(bevel, hu * 0.5f);
            const float bv = std::min(bevel, hv * 0.5f);
            const bool mapped = !uvOnOutwardFaceOnly || (axis == 2 && sign > 0.0f);
            const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
            // Outer ring (4) then inner ring (4).
            const float outerU[4] = {-hu, hu, hu, -hu};
            const float outerV[4] = {-hv, -hv, hv, hv};
            for (int k = 0; k < 4; ++k) {
                const Vec3 p = n * hn + u * outerU[k] + v * outerV[k];
                const Vec2 uv = mapped
                                    ? Vec2(outerU[k] > 0 ? 1.0f : 0.0f, outerV[k] > 0 ? 1.0f : 0.0f)
                                    : Vec2(0.0f);
                mesh->vertices.push_back({p, normalize(n * 0.6f + normalize(p) * 0.4f), uv, 1.0f});
            }
            for (int k = 0; k < 4; ++k) {
                const float iu = outerU[k] > 0 ? hu - bu : -hu + bu;
                const float iv = outerV[k] > 0 ? hv - bv : -hv + bv;
                const Vec3 p = n * hn + u * iu + v * iv;
                const Vec2 uv =
                    mapped ? Vec2((iu + hu) / (2 * hu), (iv + hv) / (2 * hv)) : Vec2(0.0f);
                mesh->vertices.push_back({p, n, uv, 0.0f});
            }
            // Inner face.
            mesh->indices.insert(mesh->indices.end(),
                                 {base + 4, base + 5, base + 6, base + 4, base + 6, base + 7});
            // Frame strips between outer k..k+1 and inner k..k+1.
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::uint32_t o0 = base + k, o1 = base + (k + 1) % 4;
                const std::uint32_t i0 = base + 4 + k, i1 = base + 4 + (k + 1) % 4;
                mesh->indices.insert(mesh->indices.end(), {o0, o1, i1, o0, i1, i0});
            }
        }
    }
    return mesh;
}

// Faces +z, with v = 0 along the top edge, so the texture's first row is drawn at +y.
std::shared_ptr<const MeshData> MeshBuilder::quad(std::string name, Vec2 h) {
    auto mesh = std::make_shared<MeshData>();
    mesh->name = std::move(name);
    const Vec3 n(0, 0, 1);
    mesh->vertices = {{{-h.x, -h.y, 0}, n, {0, 1}, 0},
                      {{h.x, -h.y, 0}, n, {1, 1}, 0},
                      {{h.x, h.y, 0}, n, {1, 0}, 0},
                      {{-h.x, h.y, 0}, n, {0, 0}, 0}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// The side is built from a ring of (angle, glow) points: the even segments plus four points for
// each glow line, sorted and thinned. The caps use the even segments alone and don't glow.
MeshData MeshBuilder::cylinder(float radius, float h, int segments, int glowLines) {
    MeshData m;
    // Glow lines: each one a narrow strip of glowing vertices between two dark ones.
    std::vector<std::pair<float, float>> ring;      // angle, glow
    // Dividing by the radius turns a fixed arc length into an angle: a line's lit points sit
    // 0.0875 units to either side of its centre at any radius, which is 0.073 radians at radius
    // 1.2.
    const float lineHalf = 0.35f / radius * 0.25f;  // radians; about 0.09 units wide
    for (int s = 0; s < segments; ++s) {
        const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
        ring.emplace_back(a, 0.0f);
    }
    for (int k = 0; k < glowLines; ++k) {
        const float c = kTau * 0.25f + kTau * static_cast<float>(k) / static_cast<float>(glowLines);
        ring.emplace_back(c - lineHalf * 2.0f, 0.0f);
        ring.emplace_back(c - lineHalf, 1.0f);
        ring.emplace_back(c + lineHalf, 1.0f);
        ring.emplace_back(c + lineHalf * 2.0f, 0.0f);
    }
    for (auto& e : ring) {
        // Sorting needs all angles within one turn. The last of eight lines is centred at 7.07,
        // which wraps to 0.79; the turn is added first because fmod keeps the sign of a negative
        // angle.
        e.first = std::fmod(e.first + kTau, kTau);
    }
    std::sort(ring.begin(), ring.end());
    // Drop points that came too close to a line's own points.
    std::vector<std::pair<float, float>> clean;
    for (const auto& e : ring) {
        // Of two points this close the brighter stays, so a dark segment point can't displace a
        // lit one; on equal glow the earlier stays.
        if (!clean.empty() && e.first - clean.back().first < lineHalf * 0.5f) {
            if (e.second > clean.back().second) {
                clean.back() = e;
            }
            continue;
        }
        clean.push_back(e);
    }
    const auto n = static_cast<std::uint32_t>(clean.size());
    for (std::uint32_t i = 0; i <= n; ++i) {
        const auto& [a, glow] = clean[i % n];
        // The extra step at i == n repeats the first point with u = 1, so the texture closes
        // without running backwards.
        const float u = i == n ? 1.0f : a / kTau;
        const Vec3 normal(std::cos(a), std::sin(a), 0.0f);
        m.vertices.push_back(
            {Vec3(normal.x * radius, normal.y * radius, -h), normal, Vec2(u, 1.0f), glow});
        m.vertices.push_back(
            {Vec3(normal.x * radius, normal.y * radius, h), normal, Vec2(u, 0.0f), glow});
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t a = 2 * i, b = 2 * (i + 1), c = 2 * (i + 1) + 1, d = 2 * i + 1;
        m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
    std::vector<Vec2> cap;
    for (int s = 0; s < segments; ++s) {
        const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
        cap.emplace_back(std::cos(a) * radius, std::sin(a) * radius);
    }
    addCap(m, cap, h, 0.0f, true);
    addCap(m, cap, -h, 0.0f, false);
    return m;
}

// Base at -h, tip at +h. Each segment has its own tip vertex, since the tip has no single normal,
// and the glow fades from 1 there to 0 at the base.
MeshData MeshBuilder::cone(float radius, float h, int segments) {
    MeshData m;
    // The side drops 2h while moving out by the radius, so its normal leans toward +z by radius /
    // 2h for each unit outward; h must not be zero.
    const float slope = radius / (2.0f * h);
    for (int s = 0; s < segments; ++s) {
        const float a0 = kTau * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = kTau * static_cast<float>(s + 1) / static_cast<float>(segments);
        const float am = (a0 + a1) * 0.5f;
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        auto normal = [&](float a) { return normalize(Vec3(std::cos(a), std::sin(a), slope)); };
        m.vertices.push_back({Vec3(std::cos(a0) * radius, std::sin(a0) * radius, -h), normal(a0),
                              Vec2(0.0f, 1.0f), 0.0f});
        m.vertices.push_back({Vec3(std::cos(a1) * radius, std::sin(a1) * radius, -h), normal(a1),
                              Vec2(1.0f, 1.0f), 0.0f});
        m.vertices.push_back({Vec3(0.0f, 0.0f, h), normal(am), Vec2(0.5f, 0.0f), 1.0f});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }
    std::vector<Vec2> cap;
    for (int s = 0; s < segments; ++s) {
        const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
        cap.emplace_back(std::cos(a) * radius, std::sin(a) * radius);
    }
    addCap(m, cap, -h, 0.0f, false);
    return m;
}

// Extrudes a convex outline given in either direction. Each edge gets four vertices of its own,
// which keeps the corners sharp. Neighbouring points must differ, or an edge has no direction to
// take a normal from.
MeshData MeshBuilder::prism(const std::vector<Vec2>& outline, float h, float sideGlow,
                            float faceGlow) {
    MeshData m;
    if (outline.size() < 3) {
        return m;
    }
    std::vector<Vec2> ring = outline;
    float area = 0.0f;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
        // Sums to twice the signed area, negative for a clockwise outline: (0,0), (0,1), (1,1),
        // (1,0) gives -2 and is reversed. The side normals and addCap() both rely on the
        // counterclockwise order.
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0.0f) {
        std::reverse(ring.begin(), ring.end());
    }
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
        const Vec2 d = b - a;
        // The right-hand side of an edge, which is outward on a counterclockwise ring.
        const Vec3 n = normalize(Vec3(d.y, -d.x, 0.0f));
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({Vec3(a, -h), n, Vec2(0, 1), sideGlow});
        m.vertices.push_back({Vec3(b, -h), n, Vec2(1, 1), sideGlow});
        m.vertices.push_back({Vec3(b, h), n, Vec2(1, 0), sideGlow});
        m.vertices.push_back({Vec3(a, h), n, Vec2(0, 0), sideGlow});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    addCap(m, ring, h, faceGlow, true);
    addCap(m, ring, -h, faceGlow, false);
    return m;
}

// Copies only vertices and indices. The two meshes must be different objects, because growing one
// while looping over it would invalidate the loop. Index order is kept, so a mirroring transform
// would turn the triangles to face inward.
void MeshBuilder::append(MeshData& into, const MeshData& part, const glm::mat4& transform) {
    const auto base = static_cast<std::uint32_t>(into.vertices.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling; the
    // transform must be invertible, so no axis may be scaled to zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (const MeshVertex& v : part.vertices) {
        MeshVertex w = v;
        w.position = fromGlm(glm::vec3(transform * glm::vec4(toGlm(v.position), 1.0f)));
        w.normal = fromGlm(glm::normalize(normalMatrix * toGlm(v.normal)));
        into.vertices.push_back(w);
    }
    for (std::uint32_t i : part.indices) {
        // The part counts its vertices from 0, so they shift by what was already there: with 12
        // vertices in place, index 3 becomes 15.
        into.indices.push_back(base + i);
    }
}

}  // namespace ch
