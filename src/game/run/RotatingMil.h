#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// The player's steering: a sideways drag of the first finger turns the column, with every
/// platform and token on it, about the run's axis.
class RotatingMil : public Behaviour {
  public:
    bool canControl = true;  ///< whether dragging turns the column

    void onCreate() override;
    void onFrame() override;

    float turnSpeed() const { return rotSpeed; }

  private:
    float rotSpeed = 25.0f;  ///< turn speed factor, from the stored sensitivity
};

}  // namespace ch
