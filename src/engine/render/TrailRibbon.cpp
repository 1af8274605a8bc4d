#include "engine/render/TrailRibbon.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/TrailRenderer.h"

namespace ch {

namespace {
// A jump longer than this in one frame is a teleport (a resumed run), not a movement.
constexpr float kTeleport = 12.0f;  // world units

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
}  // namespace

void TrailRibbon::clear() {
    points_.clear();
    hasHead_ = false;
    headDistance_ = 0.0f;
}

void TrailRibbon::update(Vec3 head, float now, float life, float spacing) {
    if (hasHead_ &&
        (distance(head, head_) > kTeleport || (!points_.empty() && points_.back().time > now))) {
        clear();
    }
    if (!hasHead_) {
        hasHead_ = true;
        head_ = head;
        points_.push_back({head, now, 0.0f});
        return;
    }
    headDistance_ += distance(head, head_);
    head_ = head;
    if (points_.empty() || distance(points_.back().position, head) >= spacing) {
        points_.push_back({head, now, headDistance_});
    }
    // Keep one point past the life, for the tail to be cut from.
    std::size_t old = 0;
    while (points_.size() - old >= 2 && now - points_[old + 1].time > life) {
        ++old;
    }
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(old));
}

void TrailRibbon::build(const TrailRenderer& trail, Vec3 eye, float now, float life,
                        float tileLength, std::vector<TrailVertex>& out) {
    if (!hasHead_ || points_.empty() || life <= 0.0f) {
        return;
    }
    std::vector<PathPoint>& path = path_;
    path.clear();
    path.push_back({head_, 0.0f, headDistance_});
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        const Point& p = *it;
        const float age = now - p.time;
        if (age >= life) {
            // Cut the tail where its age reaches the life.
            const PathPoint& prev = path.back();
            const float span = age - prev.age;
            const float t = span > 0.0f ? (life - prev.age) / span : 0.0f;
            path.push_back({prev.position + (p.position - prev.position) * t, life,
                            prev.distance + (p.distance - prev.distance) * t});
            break;
        }
        if (distance(p.position, path.back().position) > 1e-4f) {
            path.push_back({p.position, age, p.distance});
        }
    }
    if (path.size() < 2) {
        return;
    }
    const float tile = std::max(tileLength, 1e-3f);
    Vec3 lastSide(1.0f, 0.0f, 0.0f);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vec3 a = path[i == 0 ? 0 : i - 1].position;
        const Vec3 b = path[std::min(i + 1, path.size() - 1)].position;
        Vec3 tangent = a - b;
        const float tl = length(tangent);
        tangent = tl > 1e-6f ? tangent / tl : Vec3(0.0f, 0.0f, 1.0f);
        const Vec3 toEye = eye - path[i].position;
        // v = 0 along this edge: the top of a flag when the ribbon is seen from its side.
        Vec3 side = cross(toEye, tangent);
        const float sl = length(side);
        side = sl > 1e-6f ? side / sl : lastSide;
        lastSide = side;
        const float f = std::clamp(path[i].age / life, 0.0f, 1.0f);
        const float half = 0.5f * (trail.startWidth + (trail.endWidth - trail.startWidth) * f);
        const Color c = mix(trail.startColor, trail.endColor, f);
        // Negative: a flag's hoist leads, toward the ball.
        const float u = -path[i].distance / tile;
        out.push_back({path[i].position + side * half, Vec2(u, 0.0f), c});
        out.push_back({path[i].position - side * half, Vec2(u, 1.0f), c});
    }
}

}  // namespace ch
