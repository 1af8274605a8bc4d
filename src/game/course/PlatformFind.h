#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// A trigger volume that leaves platforms in place and in sight but takes their collider away, so
/// nothing can land on them or hit them any more.
class PlatformFind : public Behaviour {
  public:
    void onTriggerEnter(SceneObject& other) override;
};

}  // namespace ch
