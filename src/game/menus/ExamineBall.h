#pragma once

#include "platform/Behaviour.h"

namespace ch {

class RotCam;

/// Turning the menu camera's rotor by dragging a finger; the orbit resumes once no finger is on
/// the screen.
class ExamineBall : public Behaviour {
  public:
    SceneObject* camRotator = nullptr;  ///< the rotor the drag turns

    /// Needs the orbit on "CamRotator", which a drag holds; switched off without it.
    void onCreate() override;
    void onFrame() override;

  private:
    RotCam* orbit_ = nullptr;
};

}  // namespace ch
