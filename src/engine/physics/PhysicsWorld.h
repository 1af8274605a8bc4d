#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/SceneListener.h"
#include "platform/PhysicsSettings.h"

namespace ch {

class Collider;
class RigidBody;

/// Two colliders that started to touch (solid) or overlap (a trigger on either side) in the
/// last physics step.
struct ContactPair {
    Collider* first;
    Collider* second;
    bool trigger;
};

/// The scene's physics on Bullet. Every Collider becomes a Bullet object that follows its scene
/// object's world pose; a Collider on an object with a RigidBody is that body (dynamic or
/// kinematic), the others are moved only by the program (through their objects, also when a
/// parent turns). Trigger volumes see every collider that enters them, whatever moves either side.
class PhysicsWorld final : public SceneListener {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void componentAdded(Component& component) override;
    void componentRemoved(Component& component) override;

    /// One fixed step of `seconds` game seconds (PhysicsSettings::kStep in the frame).
    void step(const PhysicsSettings& settings, float seconds);
    /// The pairs that began in the last step, ordered by their objects' creation order.
    const std::vector<ContactPair>& entered() const { return entered_; }

    /// Colliders in the Bullet world right now.
    std::size_t activeColliders() const;

  private:
    struct Body;
    struct Bullet;

    void sync(Body& body, const PhysicsSettings& settings);
    void addToWorld(Body& body);
    void removeFromWorld(Body& body, bool endContacts = true);
    void writeBack();
    void gatherContacts();
    Body* bodyOf(const Collider& collider);

    std::unique_ptr<Bullet> bullet_;
    std::vector<std::unique_ptr<Body>> bodies_;
    std::unordered_map<const Collider*, Body*> byCollider_;
    std::unordered_map<const RigidBody*, Body*> byRigidBody_;
    std::vector<RigidBody*> looseRigidBodies_;  // added before their collider
    // One touching pair of a step, with its manifold's place (ties in the order keep Bullet's).
    struct Touch {
        std::uint64_t key;
        int manifold;
        ContactPair pair;
    };
    std::vector<std::uint64_t> touching_;  // pair keys seen in the last step, ascending
    std::vector<ContactPair> entered_;
    // Lists of one step, kept so that a step allocates nothing.
    std::vector<Touch> now_;
    std::vector<Touch> began_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace ch
