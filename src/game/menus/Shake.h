#pragma once

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace ch {

/// Shakes its object sideways for a moment, the game's way of saying "that cannot be done": a
/// few swings that die away about where the object stands, then it is put back exactly there.
/// Counted in real seconds, so the game's time scale does not change it.
class Shake : public Behaviour {
  public:
    float amplitude = 16.0f;  ///< of the first swing, in the object's local units (canvas units)
    float seconds = 0.4f;     ///< real seconds the shake lasts
    float swingsPerSecond = 9.0f;

    /// Starts the shake, or starts it over while one runs (from the same place of rest).
    void shake();
    bool shaking() const { return left_ > 0.0f; }
    void onFrame() override;

  private:
    Vec3 rest_{0.0f};
    float left_ = 0.0f;  ///< real seconds
};

}  // namespace ch
