#include "content/assets/GameModels.h"

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "bridge/GlmBridge.h"
#include "content/assets/MeshBuilder.h"

namespace ch {

namespace {
using glm::mat4;

// Tokens are drawn in the frame a course camera sees them in (x right, y up, z away from the
// camera) and turned into the token's own axes: the course stands a token with its local +z up
// and local +x toward the camera, local +y to the left.
MeshData toTokenFrame(const MeshData& seen) {
    // Columns are where the seen x, y and z axes go.
    const mat4 m(glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(-1, 0, 0, 0),
                 glm::vec4(0, 0, 0, 1));
    MeshData out;
    MeshBuilder::append(out, seen, m);
    return out;
}

// A bar from `a` to `b`, `width` wide: a convex quad.
std::vector<Vec2> bar(Vec2 a, Vec2 b, float width) {
    const Vec2 d = normalize(b - a);
    const Vec2 n(-d.y * width * 0.5f, d.x * width * 0.5f);
    return {a + n, b + n, b - n, a - n};
}

mat4 along(Vec3 at, float degreesAboutX) {
    return glm::rotate(glm::translate(mat4(1.0f), toGlm(at)), glm::radians(degreesAboutX),
                       glm::vec3(1.0f, 0.0f, 0.0f));
}

// Two tanks with nozzles, the frame the jetpack and its token share (y up, z forward).
void addJetpackBody(MeshData& m, bool flames) {
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * 0.17f;
        // Tanks stand along y: cylinders are made along z, so turn them by -90 about x.
        MeshBuilder::append(m, MeshBuilder::cylinder(0.13f, 0.26f, 20),
                            along({x, 0.05f, 0.0f}, -90.0f));
        // Rounded tops.
        MeshBuilder::append(m, MeshBuilder::cone(0.13f, 0.06f, 20),
                            along({x, 0.37f, 0.0f}, -90.0f));
        // Nozzles, wider at the bottom, glowing.
        MeshBuilder::append(m, MeshBuilder::cone(0.09f, 0.06f, 16),
                            along({x, -0.27f, 0.0f}, 90.0f));
        if (flames) {
            MeshBuilder::append(m, MeshBuilder::cone(0.08f, 0.14f, 12),
                                along({x, -0.47f, 0.0f}, 90.0f));
        }
    }
    // The back plate and two straps joining the tanks.
    MeshBuilder::append(m, MeshBuilder::prism(bar({0.0f, -0.2f}, {0.0f, 0.3f}, 0.22f), 0.05f, 1.0f),
                        glm::translate(mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.1f)));
    for (float y : {-0.12f, 0.2f}) {
        MeshBuilder::append(m, MeshBuilder::prism(bar({-0.32f, y}, {0.32f, y}, 0.05f), 0.14f, 1.0f),
                            mat4(1.0f));
    }
}
}  // namespace

std::shared_ptr<const MeshData> GameModels::jetpackToken() {
    MeshData seen;
    addJetpackBody(seen, true);
    MeshData scaled;
    MeshBuilder::append(
        scaled, seen,
        glm::scale(glm::translate(mat4(1.0f), glm::vec3(0.0f, 0.1f, 0.0f)), glm::vec3(1.1f)));
    return MeshBuilder::share("jetpackToken", toTokenFrame(scaled));
}

std::shared_ptr<const MeshData> GameModels::doubleJumpToken() {
    // Two upward chevrons, one above the other.
    MeshData seen;
    for (float apex : {0.5f, 0.08f}) {
        const float s = 0.42f;
        const float w = 0.17f;
        const Vec2 top(0.0f, apex);
        for (float side : {-1.0f, 1.0f}) {
            const Vec2 end(side * s, apex - s);
            const std::vector<Vec2> arm = {end, top, top - Vec2(0.0f, w * 1.4f),
                                           end - Vec2(0.0f, w * 1.4f)};
            MeshBuilder::append(seen, MeshBuilder::prism(arm, 0.09f, 1.0f, 0.2f), mat4(1.0f));
        }
    }
    return MeshBuilder::share("doubleJumpToken", toTokenFrame(seen));
}

std::shared_ptr<const MeshData> GameModels::x2Token() {
    MeshData seen;
    const float depth = 0.09f;
    // The multiplication sign.
    const Vec2 xc(-0.3f, -0.08f);
    const float xr = 0.2f;
    for (float side : {-1.0f, 1.0f}) {
        MeshBuilder::append(
            seen,
            MeshBuilder::prism(bar(xc + Vec2(-xr, -xr * side), xc + Vec2(xr, xr * side), 0.11f),
                               depth, 1.0f, 0.2f),
            mat4(1.0f));
    }
    // The "2" in five strokes: top, upper right, middle, lower left, bottom.
    const float l = 0.08f, r = 0.5f, t = 0.36f, m = 0.0f, b = -0.36f, w = 0.12f;
    const std::vector<std::vector<Vec2>> strokes = {
        bar({l - w * 0.5f, t}, {r + w * 0.5f, t}, w), bar({r, t}, {r, m}, w),
        bar({r + w * 0.5f, m}, {l - w * 0.5f, m}, w), bar({l, m}, {l, b}, w),
        bar({l - w * 0.5f, b}, {r + w * 0.5f, b}, w)};
    for (const auto& s : strokes) {
        MeshBuilder::append(seen, MeshBuilder::prism(s, depth, 1.0f, 0.2f), mat4(1.0f));
    }
    return MeshBuilder::share("x2Token", toTokenFrame(seen));
}

std::shared_ptr<const MeshData> GameModels::jetpack() {
    MeshData m;
    addJetpackBody(m, false);
    return MeshBuilder::share("jetpack", std::move(m));
}

std::shared_ptr<const MeshData> GameModels::columnCore() {
    return MeshBuilder::share("column", MeshBuilder::cylinder(1.2f, 0.5f, 48, 8));
}

}  // namespace ch
