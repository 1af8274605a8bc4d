#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// Scene support, not game logic: keeps its object level with a target along the run (z), at a
/// fixed offset, so volumes and scenery travel with the ball.
class FollowTarget : public Behaviour {
  public:
    SceneObject* target = nullptr;
    float zOffset = 0.0f;  ///< world units ahead of the target (negative: behind)

    void onCreate() override { follow(); }
    void onFrame() override { follow(); }

  private:
    void follow();
};

}  // namespace ch
