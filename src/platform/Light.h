#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace ch {

/// A directional light shining along its object's +z.
class Light : public Component {
  public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    Color ambient{0.25f, 0.25f, 0.35f, 1.0f};
};

}  // namespace ch
