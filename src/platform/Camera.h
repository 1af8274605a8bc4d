#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace ch {

/// The eye of the scene: looks along its object's +z, +y up. The first live camera draws.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClip = 0.1f;      ///< world units
    float farClip = 400.0f;     ///< world units
    /// Distance fog, in world units from the camera (where it starts, where it is full).
    float fogStart = 60.0f;
    float fogEnd = 220.0f;
};

}  // namespace ch
