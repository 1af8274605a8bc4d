#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// The slow orbit of the menu camera's rotor; in the main menu it also eases toward its place.
class RotCam : public Behaviour {
  public:
    float speed = 10.0f;            ///< degrees per game second of the orbit
    SceneObject* camPos = nullptr;  ///< where the rotor settles in the main menu

    void onFrame() override;
};

}  // namespace ch
