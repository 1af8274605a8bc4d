#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/ParticleEffect.h"

namespace ch {

/// The live particles of played effects, simulated on the CPU in game time (a held game holds
/// its sparks in the air too). Drawing is the renderer's.
class ParticleSystem {
  public:
    struct Particle {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        Color color;
        float size = 0.1f;  ///< world units at birth
        float age = 0.0f;   ///< game seconds
        float life = 1.0f;  ///< game seconds
        float drag = 2.0f;  ///< share of speed lost per second
        float gravity = 0.0f;
        bool grows = false;  ///< puffs swell as they fade; sparks shrink
    };

    /// What a particle looks like at its age: where, how big, what colour (alpha included).
    struct Sprite {
        Vec3 position;
        float size;
        Color color;
    };

    /// Emits one play of `effect` at a world pose. `budget` (0..1) scales the effect's count;
    /// nothing beyond `maxAlive` particles is emitted.
    void emit(const ParticleEffect& effect, Vec3 position, Quat rotation, float budget,
              int maxAlive);
    /// Moves everything on by `seconds` of game time and drops the particles whose life is over.
    void update(float seconds);
    void clear() { particles_.clear(); }

    const std::vector<Particle>& particles() const { return particles_; }
    static Sprite spriteOf(const Particle& p);

  private:
    float random01();

    std::vector<Particle> particles_;
    std::uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace ch
