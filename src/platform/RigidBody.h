#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace ch {

/// A body the physics engine moves. Physics-driven (dynamic) bodies fall under gravity and
/// react to contacts; kinematic ones stay where the program puts them (through the object's
/// pose) and push dynamic bodies aside. The body's shape is the Collider on the same object.
class RigidBody : public Component {
  public:
    /// World units per game second.
    Vec3 velocity() const { return velocity_; }
    /// Takes effect at the next physics step. Ignored while kinematic.
    void setVelocity(Vec3 v) {
        velocity_ = v;
        velocityChanged_ = true;
    }
    bool isKinematic() const { return kinematic_; }
    /// Becoming kinematic stops the body where it is (its velocity becomes zero).
    void setKinematic(bool kinematic) {
        if (kinematic && !kinematic_) {
            velocity_ = Vec3(0.0f);
            velocityChanged_ = true;
        }
        kinematic_ = kinematic;
    }

    float mass = 1.0f;           ///< kilograms
    float linearDamping = 0.0f;  ///< fraction of velocity lost per game second
    bool freezeRotation = true;  ///< contacts do not spin the body

  private:
    friend class EngineAccess;
    // The engine's physics step.
    bool takeVelocityChange() {
        const bool changed = velocityChanged_;
        velocityChanged_ = false;
        return changed;
    }
    void syncVelocity(Vec3 v) { velocity_ = v; }

    Vec3 velocity_{0.0f};
    bool velocityChanged_ = false;
    bool kinematic_ = false;
};

}  // namespace ch
