/*
 * Counts each play and hands the effect, at its object's world pose, to the game's effects.
 */
#include "platform/ParticleEffect.h"

#include "platform/EffectsOut.h"
#include "platform/Game.h"
#include "platform/SceneObject.h"

namespace ch {

void ParticleEffect::play() {
    ++plays_;
    game().effects().play(*this, object().position(), object().rotation());
}

}  // namespace ch
