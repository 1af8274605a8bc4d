/*
 * Keeps one Bullet object per collider and runs the game's physics steps on them. Component events
 * create and drop the bodies; a step then brings each body in line with its scene object, lets
 * Bullet simulate, copies dynamic results back and compares the touching pairs with the previous
 * step's to find the new ones. Pose versions tell a move by the program from one the simulation
 * wrote. Bullet holds raw pointers to the shapes and objects, so a body must leave the world
 * before it is destroyed.
 */
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <tuple>

#include "engine/EngineAccess.h"
#include "platform/Collider.h"
#include "platform/RigidBody.h"
#include "platform/SceneObject.h"

namespace ch {

namespace {
// Collision groups. Bodies the program moves never meet each other as solids (platforms turning
// with the column would otherwise collide with every neighbour), but trigger volumes meet all.
constexpr int kDynamicGroup = 1;
constexpr int kMovedGroup = 2;
constexpr int kTriggerGroup = 4;

// A solid contact counts from this distance on (world units): Bullet keeps manifold points a
// little before they touch.
constexpr float kSolidContactDistance = 0.01f;

btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// The smaller serial goes in the upper half, so (7, 3) and (3, 7) both give 3 << 32 | 7: one key
// per pair, whichever side Bullet names first.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) {
        std::swap(a, b);
    }
    return (static_cast<std::uint64_t>(a) << 32) | b;
}
}  // namespace

// The world keeps pointers to the dispatcher, broadphase, solver and configuration, so it is
// declared after them and destroyed before them.
struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    Bullet() { world.setGravity(toBt(gravity)); }
};

struct PhysicsWorld::Body {
    enum class Kind { None, Moved, Kinematic, Dynamic };

    Collider* collider = nullptr;
    RigidBody* rigidBody = nullptr;
    std::uint32_t serial = 0;
    // Declared before the object that points to it, so it is destroyed after it.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    Kind kind = Kind::None;
    bool inWorld = false;
    // The scene object's poseVersion() when Bullet's transform last matched it; another number
    // means the object has moved since.
    std::uint64_t syncedVersion = 0;

    // A removed RigidBody counts as none, so its collider falls back to being moved by the
    // program.
    Kind wanted() const {
        if (rigidBody == nullptr || rigidBody->removed()) {
            return Kind::Moved;
        }
        return rigidBody->isKinematic() ? Kind::Kinematic : Kind::Dynamic;
    }
    btTransform pose() const {
        const SceneObject& o = collider->object();
        const Quat r = o.rotation();
        const Vec3 p = o.position() + r * collider->center;
        return btTransform(btQuaternion(r.x, r.y, r.z, r.w), toBt(p));
    }
};

PhysicsWorld::PhysicsWorld() : bullet_(std::make_unique<Bullet>()) {}

// bodies_ is destroyed before bullet_, so without this the world would be left with pointers to
// freed objects.
PhysicsWorld::~PhysicsWorld() {
    for (auto& b : bodies_) {
        removeFromWorld(*b);
    }
}

PhysicsWorld::Body* PhysicsWorld::bodyOf(const Collider& collider) {
    auto it = byCollider_.find(&collider);
    return it == byCollider_.end() ? nullptr : it->second;
}

// Only records what belongs together; the Bullet object is made by the next sync(). Collider and
// RigidBody may come in either order: the later one looks up the earlier.
void PhysicsWorld::componentAdded(Component& component) {
    if (auto* c = dynamic_cast<Collider*>(&component)) {
        auto body = std::make_unique<Body>();
        body->collider = c;
        body->serial = static_cast<std::uint32_t>(nextSerial_++);
        body->rigidBody = c->object().get<RigidBody>();
        // The shape takes the collider's size once, here; sync() does not read it again.
        if (c->shape == Collider::Shape::Sphere) {
            body->shape = std::make_unique<btSphereShape>(c->radius);
        } else {
            body->shape = std::make_unique<btBoxShape>(toBt(c->halfExtents));
        }
        byCollider_[c] = body.get();
        if (body->rigidBody != nullptr) {
            byRigidBody_[body->rigidBody] = body.get();
        }
        bodies_.push_back(std::move(body));
    } else if (auto* rb = dynamic_cast<RigidBody*>(&component)) {
        for (auto& b : bodies_) {
            if (&b->collider->object() == &rb->object() && b->rigidBody == nullptr) {
                b->rigidBody = rb;
                byRigidBody_[rb] = b.get();
                break;
            }
        }
    }
}

void PhysicsWorld::componentRemoved(Component& component) {
    if (auto* c = dynamic_cast<Collider*>(&component)) {
        Body* body = bodyOf(*c);
        if (body == nullptr) {
            return;
        }
        // Must come before the erase from bodies_ below, which frees the Bullet object and the
        // serial needed to end its contacts.
        removeFromWorld(*body);
        if (body->rigidBody != nullptr) {
            byRigidBody_.erase(body->rigidBody);
        }
        byCollider_.erase(c);
        std::erase_if(bodies_, [&](const auto& b) { return b.get() == body; });
    } else if (auto* rb = dynamic_cast<RigidBody*>(&component)) {
        if (auto it = byRigidBody_.find(rb); it != byRigidBody_.end()) {
            // The body itself stays; wanted() now gives Moved, so the next sync() rebuilds it as a
            // plain collision object.
            it->second->rigidBody = nullptr;
            byRigidBody_.erase(it);
        }
    }
}

void PhysicsWorld::removeFromWorld(Body& body, bool endContacts) {
    if (!body.inWorld) {
        return;
    }
    if (auto* rb = btRigidBody::upcast(body.object.get())) {
        bullet_->world.removeRigidBody(rb);
    } else {
        bullet_->world.removeCollisionObject(body.object.get());
    }
    body.inWorld = false;
    if (!endContacts) {
        return;
    }
    // Leaving the world ends its contacts; coming back will be a new entry.
    std::erase_if(touching_, [&](std::uint64_t key) {
        // Either half of a key may hold the serial. Erasing keeps the rest ascending, as the
        // binary search in gatherContacts() needs.
        return (key >> 32) == body.serial || (key & 0xffffffffu) == body.serial;
    });
}

void PhysicsWorld::addToWorld(Body& body) {
    const bool trigger = body.collider->isTrigger;
    // Bullet pairs two objects only if each one's group is in the other's mask. Trigger and moved
    // body meet: 4 is in 1|4 and 2 is in 1|2. Two moved bodies do not, 2 not being in 1|4, nor do
    // two triggers, 4 not being in 1|2.
    const int group = trigger                            ? kTriggerGroup
                      : body.kind == Body::Kind::Dynamic ? kDynamicGroup
                                                         : kMovedGroup;
    const int mask = trigger ? (kDynamicGroup | kMovedGroup)
                     : body.kind == Body::Kind::Dynamic
                         ? (kDynamicGroup | kMovedGroup | kTriggerGroup)
                         : (kDynamicGroup | kTriggerGroup);
    if (auto* rb = btRigidBody::upcast(body.object.get())) {
        bullet_->world.addRigidBody(rb, group, mask);
    } else {
        bullet_->world.addCollisionObject(body.object.get(), group, mask);
    }
    body.inWorld = true;
}

// Works in a fixed order: rebuild the object on first use or a change of kind, enter or leave the
// world with isLive(), follow a new pose, then apply a new velocity. Mass, damping, friction and
// restitution are read only on a rebuild.
void PhysicsWorld::sync(Body& body, const PhysicsSettings& settings) {
    (void)settings;
    const Body::Kind wanted = body.wanted();
    const bool live = body.collider->isLive();
    if (wanted != body.kind || !body.object) {
        // The same body in a new kind (a ball made kinematic where it lies): what it touched, it
        // still touches, and no volume it is inside hears it enter again.
        removeFromWorld(body, false);
        body.kind = wanted;
        if (wanted == Body::Kind::Moved) {
            body.object = std::make_unique<btCollisionObject>();
            body.object->setCollisionShape(body.shape.get());
        } else {
            // Bullet takes mass 0 as immovable, so a dynamic body gets at least 0.001 and a
            // kinematic one exactly 0.
            const float mass =
                wanted == Body::Kind::Dynamic ? std::max(body.rigidBody->mass, 0.001f) : 0.0f;
            btVector3 inertia(0, 0, 0);
            if (mass > 0.0f) {
                body.shape->calculateLocalInertia(mass, inertia);
            }
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, body.shape.get(), inertia);
            info.m_friction = body.collider->friction;
            info.m_restitution = body.collider->restitution;
            info.m_linearDamping = body.rigidBody->linearDamping;
            auto rb = std::make_unique<btRigidBody>(info);
            if (wanted == Body::Kind::Kinematic) {
                rb->setCollisionFlags(rb->getCollisionFlags() |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
            } else if (body.rigidBody->freezeRotation) {
                rb->setAngularFactor(0.0f);
            }
            body.object = std::move(rb);
        }
        // Leads gatherContacts() from a manifold back to the Body. Each Body has its own heap
        // allocation, so the pointer holds when bodies_ grows.
        body.object->setUserPointer(&body);
        body.object->setFriction(body.collider->friction);
        body.object->setRestitution(body.collider->restitution);
        if (body.collider->isTrigger) {
            body.object->setCollisionFlags(body.object->getCollisionFlags() |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        // Nothing sleeps: a platform turned by the column must still meet the trigger volumes.
        body.object->setActivationState(DISABLE_DEACTIVATION);
        body.object->setWorldTransform(body.pose());
        body.syncedVersion = body.collider->object().poseVersion();
        if (auto* rb = btRigidBody::upcast(body.object.get());
            rb != nullptr && wanted == Body::Kind::Dynamic) {
            // A new btRigidBody starts at rest, so the velocity is carried over, and the pending
            // change is taken along with it.
            rb->setLinearVelocity(toBt(body.rigidBody->velocity()));
            EngineAccess::takeVelocityChange(*body.rigidBody);
        }
    }
    if (live != body.inWorld) {
        if (live) {
            // Outside the world the pose was not followed, so it is read afresh before the body
            // enters.
            body.object->setWorldTransform(body.pose());
            body.syncedVersion = body.collider->object().poseVersion();
            addToWorld(body);
        } else {
            removeFromWorld(body);
        }
    }
    if (!body.inWorld) {
        return;
    }
    if (body.collider->object().poseVersion() != body.syncedVersion) {
        // The program moved the object: bodies follow it (a dynamic one is put there).
        body.object->setWorldTransform(body.pose());
        if (auto* rb = btRigidBody::upcast(body.object.get())) {
            rb->setInterpolationWorldTransform(body.pose());
        }
        bullet_->world.updateSingleAabb(body.object.get());
        body.syncedVersion = body.collider->object().poseVersion();
    }
    if (body.kind == Body::Kind::Dynamic && EngineAccess::takeVelocityChange(*body.rigidBody)) {
        auto* rb = btRigidBody::upcast(body.object.get());
        rb->setLinearVelocity(toBt(body.rigidBody->velocity()));
        rb->activate(true);
    }
}

void PhysicsWorld::step(const PhysicsSettings& settings, float seconds) {
    if (settings.gravity != bullet_->gravity) {
        bullet_->gravity = settings.gravity;
        bullet_->world.setGravity(toBt(settings.gravity));
    }
    for (auto& b : bodies_) {
        sync(*b, settings);
    }
    // With 0 as the maximum of substeps, Bullet takes one step of exactly `seconds` and saves up
    // no remainder.
    bullet_->world.stepSimulation(seconds, 0, seconds);
    writeBack();
    gatherContacts();
}

void PhysicsWorld::writeBack() {
    for (auto& b : bodies_) {
        if (!b->inWorld || b->kind != Body::Kind::Dynamic) {
            continue;
        }
        auto* rb = btRigidBody::upcast(b->object.get());
        const btTransform& t = rb->getWorldTransform();
        const btQuaternion q = t.getRotation();
        const Quat rot(q.w(), q.x(), q.y(), q.z());
        SceneObject& o = b->collider->object();
        // The reverse of pose(): Bullet's origin is the collider's centre. With centre (0, 1, 0),
        // no rotation and Bullet at (0, 5, 0), the object goes to (0, 4, 0).
        o.setPose(fromBt(t.getOrigin()) - rot * b->collider->center, rot);
        // Without this the next sync() would take the simulation's own move for one by the
        // program.
        b->syncedVersion = o.poseVersion();
        EngineAccess::syncVelocity(*b->rigidBody, fromBt(rb->getLinearVelocity()));
    }
}

void PhysicsWorld::gatherContacts() {
    now_.clear();
    btDispatcher& dispatcher = bullet_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        auto* a = static_cast<Body*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<Body*>(m->getBody1()->getUserPointer());
        if (a == nullptr || b == nullptr || !a->inWorld || !b->inWorld) {
            continue;
        }
        const bool trigger = a->collider->isTrigger || b->collider->isTrigger;
        if (!trigger && a->kind != Body::Kind::Dynamic && b->kind != Body::Kind::Dynamic) {
            continue;
        }
        bool touching = false;
        for (int p = 0; p < m->getNumContacts() && !touching; ++p) {
            // Negative distance means overlap. A gap of 0.005 is a touch between solids, being
            // under 0.01, but not for a trigger, which needs 0 or less.
            const float d = m->getContactPoint(p).getDistance();
            touching = trigger ? d <= 0.0f : d < kSolidContactDistance;
        }
        if (touching) {
            now_.push_back({pairKey(a->serial, b->serial), i, {a->collider, b->collider, trigger}});
        }
    }
    // One entry per pair (a compound shape may touch through several manifolds): its first.
    std::sort(now_.begin(), now_.end(), [](const Touch& l, const Touch& r) {
        return std::pair(l.key, l.manifold) < std::pair(r.key, r.manifold);
    });
    // The sort put a pair's manifolds side by side, lowest index first, so that one survives; now_
    // also stays ascending by key, and touching_ inherits that order.
    now_.erase(std::unique(now_.begin(), now_.end(),
                           [](const Touch& l, const Touch& r) { return l.key == r.key; }),
               now_.end());
    began_.clear();
    for (const Touch& t : now_) {
        if (!std::binary_search(touching_.begin(), touching_.end(), t.key)) {
            began_.push_back(t);
        }
    }
    // Replaced only now, since the loop above still compares with the previous step's keys.
    touching_.clear();
    for (const Touch& t : now_) {
        touching_.push_back(t.key);
    }
    // Taking the smaller id first makes the order independent of Bullet's sides: ids 9 and 4 in
    // manifold 2 sort as (4, 9, 2). The manifold decides between several collider pairs of the
    // same two objects.
    auto order = [](const Touch& t) {
        const auto x = t.pair.first->object().id();
        const auto y = t.pair.second->object().id();
        return std::tuple(std::min(x, y), std::max(x, y), t.manifold);
    };
    std::sort(began_.begin(), began_.end(),
              [&](const Touch& l, const Touch& r) { return order(l) < order(r); });
    entered_.clear();
    for (const Touch& t : began_) {
        entered_.push_back(t.pair);
    }
}

// Counts as of the last sync(): a collider that stopped being live since then is still included.
std::size_t PhysicsWorld::activeColliders() const {
    return static_cast<std::size_t>(
        std::count_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return b->inWorld; }));
}

}  // namespace ch
