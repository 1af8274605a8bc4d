#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// A trigger volume behind the ball that takes passed platforms out of the scene.
class DestroyPlatform : public Behaviour {
  public:
    void onTriggerEnter(SceneObject& other) override;
};

}  // namespace ch
