#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/HttpClient.h"
#include "platform/Input.h"
#include "platform/RigidBody.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"

namespace ch {

/// The engine's side of the platform types: what the engine calls on them that the game's code
/// must not (a reply's completion, a frame's start, the physics step's velocity hand-over...).
/// Those members are private in the platform headers, which name this class their friend; it
/// lives in src/engine, which the game's code never includes, so only the engine (and tests
/// standing in for it) can reach them.
class EngineAccess {
  public:
    static void finish(HttpReply& reply, long status, std::string body, std::string error,
                       int retryAfter = -1) {
        reply.finish(status, std::move(body), std::move(error), retryAfter);
    }
    static void poll(HttpClient& client) { client.poll(); }

    static void beginFrame(Time& time, float realSeconds) { time.beginFrame(realSeconds); }
    static void resetSceneClock(Time& time) { time.resetSceneClock(); }
    static void restoreClock(Time& time, std::int64_t frameCount, float timeScale, float deltaTime,
                             float unscaledDeltaTime) {
        time.restore(frameCount, timeScale, deltaTime, unscaledDeltaTime);
    }

    static const std::vector<Touch>& carriedTouches(const Input& input) {
        return input.carriedTouches();
    }
    static const std::vector<PointerEvent>& heldEvents(const Input& input) {
        return input.heldEvents();
    }
    static void restoreInput(Input& input, std::vector<Touch> touches,
                             std::vector<PointerEvent> held) {
        input.restore(std::move(touches), std::move(held));
    }

    static bool takeVelocityChange(RigidBody& body) { return body.takeVelocityChange(); }
    static void syncVelocity(RigidBody& body, Vec3 v) { body.syncVelocity(v); }

    static bool wantsFrame(const Behaviour& b) { return b.wantsFrame(); }
    static bool wantsAfterFrame(const Behaviour& b) { return b.wantsAfterFrame(); }

    static void purgeRemovedComponents(SceneObject& o) { o.purgeRemovedComponents(); }
};

}  // namespace ch
