#pragma once

#include "platform/Assets.h"
#include "platform/Component.h"

namespace ch {

/// A ribbon that follows its object through the world and fades behind it.
class TrailRenderer : public Component {
  public:
    float time = 0.6f;        ///< game seconds a point of the ribbon lives
    float startWidth = 0.6f;  ///< world units at the object
    float endWidth = 0.0f;    ///< world units at the tail
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    Material material;  ///< texture runs along the ribbon (u) and across it (v)
};

}  // namespace ch
