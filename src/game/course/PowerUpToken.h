#pragma once

#include "platform/Component.h"

namespace ch {

/// What a token of the course gives when the ball enters it. The token templates carry it, so
/// the pickup tells the three kinds apart by this, not by the names of the copies.
class PowerUpToken : public Component {
  public:
    enum class Kind { Jetpack, DoubleJump, X2Score };

    explicit PowerUpToken(Kind kind) : kind(kind) {}

    const Kind kind;
};

}  // namespace ch
