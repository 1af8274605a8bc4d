#pragma once

#include "platform/Math.h"

namespace ch {

class ParticleEffect;

/// Where played particle effects go: the renderer's particle system, or nowhere headless.
class EffectsOut {
  public:
    virtual ~EffectsOut() = default;
    virtual void play(const ParticleEffect& effect, Vec3 position, Quat rotation) = 0;
};

}  // namespace ch
