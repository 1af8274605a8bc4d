#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// Scene support, not game logic: takes the tokens the ball has left behind (never picked up)
/// off the column, well out of the camera's view, so a long run does not pile them up. The
/// platforms have their own clean-up volume; tokens are trigger volumes themselves, which
/// volumes do not see, so they are swept by position.
class TokenSweeper : public Behaviour {
  public:
    SceneObject* column = nullptr;  ///< the column the tokens stand on
    SceneObject* ball = nullptr;
    float behind = 20.0f;  ///< world units behind the ball from which a token goes

    void onFrame() override;

  private:
    int frames_ = 0;
};

}  // namespace ch
