#pragma once

#include "platform/EffectsOut.h"

namespace ch {

/// Hands played effects on to a target that comes later than the engine (the renderer, made once
/// the window's context exists); drops them while there is none.
class EffectsRelay final : public EffectsOut {
  public:
    void setTarget(EffectsOut* target) { target_ = target; }
    void play(const ParticleEffect& effect, Vec3 position, Quat rotation) override {
        if (target_ != nullptr) {
            target_->play(effect, position, rotation);
        }
    }

  private:
    EffectsOut* target_ = nullptr;
};

}  // namespace ch
