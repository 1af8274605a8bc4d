#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace ch {

/// A particle effect played at its object's world pose.
class ParticleEffect : public Component {
  public:
    enum class Style { Burst, Puff };

    Style style = Style::Burst;
    Color color{0.0f, 1.0f, 1.0f, 1.0f};
    int count = 40;         ///< particles per play, before the quality level's budget
    float speed = 4.0f;     ///< world units per second at emission
    float lifetime = 0.8f;  ///< seconds
    float size = 0.15f;     ///< world units

    /// Emits one play at the object's current pose.
    void play();
    int playCount() const { return plays_; }

  private:
    int plays_ = 0;
};

}  // namespace ch
