#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace ch {

/// A physics shape on a scene object, following the object's world pose (also when a parent
/// moves it). A solid collider blocks and reports collisions; a trigger volume blocks nothing and
/// reports every collider that starts to overlap it, whatever moves either side.
class Collider : public Component {
  public:
    enum class Shape { Sphere, Box };

    static Collider sphereShape(float radius, bool trigger = false) {
        Collider c;
        c.shape = Shape::Sphere;
        c.radius = radius;
        c.isTrigger = trigger;
        return c;
    }
    static Collider boxShape(Vec3 halfExtents, bool trigger = false) {
        Collider c;
        c.shape = Shape::Box;
        c.halfExtents = halfExtents;
        c.isTrigger = trigger;
        return c;
    }

    Collider() = default;
    Collider(const Collider& other) { *this = other; }
    Collider& operator=(const Collider& other) {
        shape = other.shape;
        radius = other.radius;
        halfExtents = other.halfExtents;
        center = other.center;
        isTrigger = other.isTrigger;
        friction = other.friction;
        restitution = other.restitution;
        return *this;
    }

    Shape shape = Shape::Box;
    float radius = 0.5f;     ///< world units (Sphere)
    Vec3 halfExtents{0.5f};  ///< world units along the object's own axes (Box)
    Vec3 center{0.0f};       ///< offset from the object's origin, in its own axes
    bool isTrigger = false;
    float friction = 0.0f;
    float restitution = 0.0f;  ///< 0: no bounce
};

}  // namespace ch
