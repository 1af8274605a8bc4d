#pragma once

#include <vector>

#include "platform/Math.h"

namespace ch {

class TrailRenderer;

/// One vertex of a ribbon: world position, texture coordinate, colour.
struct TrailVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

/// The path a trail's object has taken over the trail's life, and the camera-facing ribbon
/// along it. Times are game seconds; positions world units.
class TrailRibbon {
  public:
    /// Records the object at `head` at game time `now`. Points come at least `spacing` apart;
    /// points older than `life` go, save one that the ribbon's tail is cut from.
    void update(Vec3 head, float now, float life, float spacing);
    /// Appends the ribbon as a triangle strip (two vertices per point, head first) facing the
    /// eye at `eye`. The texture's u runs along the path in world units / `tileLength` (so a flag
    /// keeps its shape and stays put in the world), v across the ribbon.
    void build(const TrailRenderer& trail, Vec3 eye, float now, float life, float tileLength,
               std::vector<TrailVertex>& out);
    void clear();
    bool empty() const { return points_.empty(); }
    std::size_t pointCount() const { return points_.size(); }

  private:
    struct Point {
        Vec3 position;
        float time;
        float distance;  ///< world units along the path since the ribbon began
    };
    // Oldest first; the head is not stored. A list rather than a deque: the few dozen points
    // shift down when the oldest goes, and its room is kept, where a deque's blocks come and
    // go as the trail moves on.
    std::vector<Point> points_;
    struct PathPoint {
        Vec3 position;
        float age;
        float distance;
    };
    std::vector<PathPoint> path_;  // build()'s path, kept for its room
    Vec3 head_{0.0f};
    float headDistance_ = 0.0f;
    bool hasHead_ = false;
};

}  // namespace ch
