#pragma once

#include <cstdint>

namespace ch {

class Engine;

/// A 64-bit hash (ContentHash) of what the game is at this moment: the frame count, the scene, the
/// time scale, every store entry but the install's secret (random for each install), the kept
/// best replay (which a replay of that run cannot hold) and the score server's bookkeeping (an
/// unposted best, the day's best posted with a ticket), and every object of the scene in scene
/// order with its name, active flag and world pose (but those that only show, and what is under
/// them: SceneObject::setShowOnly). Floats count by their bits, so two builds
/// give one hash only when they computed exactly the same numbers.
std::uint64_t stateHash(Engine& engine);

}  // namespace ch
