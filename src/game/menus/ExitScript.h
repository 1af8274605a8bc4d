#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// The quit button.
class ExitScript : public Behaviour {
  public:
    void exitGame();
};

}  // namespace ch
