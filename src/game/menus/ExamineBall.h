#pragma once

#include "platform/Behaviour.h"

namespace ch {

/// Turning the menu camera's rotor by dragging a finger; the orbit resumes once no finger is on
/// the screen.
class ExamineBall : public Behaviour {
  public:
    SceneObject* camRotator = nullptr;  ///< the rotor the drag turns

    void onFrame() override;
};

}  // namespace ch
