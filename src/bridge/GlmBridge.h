#pragma once
// The one place where the platform's maths types (platform/Math.h) meet GLM's, for the layers
// that hand them to GLM, Bullet and the GPU: the engine and the content's mesh building. The
// layouts are the same floats, so each conversion copies them as they are. The game's code
// cannot include this (it is no part of the game's include roots).

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/Math.h"

namespace ch {

constexpr glm::vec2 toGlm(Vec2 v) {
    return {v.x, v.y};
}
constexpr glm::vec3 toGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}
constexpr glm::quat toGlm(Quat q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}
constexpr Vec2 fromGlm(glm::vec2 v) {
    return {v.x, v.y};
}
constexpr Vec3 fromGlm(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
constexpr Quat fromGlm(glm::quat q) {
    return {q.w, q.x, q.y, q.z};
}

}  // namespace ch
