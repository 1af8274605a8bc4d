#include "content/assets/MeshBuilder.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace ch {

std::shared_ptr<const MeshData> MeshBuilder::sphere(std::string name, float radius, int rings,
                                                    int segments) {
    auto mesh = std::make_shared<MeshData>();
    mesh->name = std::move(name);
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float theta = v * 3.14159265f;
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float phi = u * 6.2831853f;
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
            mesh->indices.insert(mesh->indices.end(), {a, a + 1, b, b, a + 1, b + 1});
        }
    }
    return mesh;
}

std::shared_ptr<const MeshData> MeshBuilder::bevelledBox(std::string name, Vec3 h, float bevel) {
    auto mesh = std::make_shared<MeshData>();
    mesh->name = std::move(name);
    // Each face is an inner rectangle (no glow) framed by a bevel strip whose outer rim glows.
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const Vec3 n = axes[axis] * sign;
            const Vec3 u = axes[(axis + 1) % 3];
            const Vec3 v = glm::cross(n, u);
            const float hu = std::abs(glm::dot(h, u));
            const float hv = std::abs(glm::dot(h, v));
            const float hn = std::abs(glm::dot(h, n));
            const float bu = std::min(bevel, hu * 0.5f);
            const float bv = std::min(bevel, hv * 0.5f);
            const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
            // Outer ring (4) then inner ring (4).
            const float outerU[4] = {-hu, hu, hu, -hu};
            const float outerV[4] = {-hv, -hv, hv, hv};
            for (int k = 0; k < 4; ++k) {
                const Vec3 p = n * hn + u * outerU[k] + v * outerV[k];
                mesh->vertices.push_back(
                    {p, glm::normalize(n * 0.6f + glm::normalize(p) * 0.4f),
                     Vec2(outerU[k] > 0 ? 1.0f : 0.0f, outerV[k] > 0 ? 1.0f : 0.0f), 1.0f});
            }
            for (int k = 0; k < 4; ++k) {
                const float iu = outerU[k] > 0 ? hu - bu : -hu + bu;
                const float iv = outerV[k] > 0 ? hv - bv : -hv + bv;
                const Vec3 p = n * hn + u * iu + v * iv;
                mesh->vertices.push_back(
                    {p, n, Vec2((iu + hu) / (2 * hu), (iv + hv) / (2 * hv)), 0.0f});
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

}  // namespace ch
