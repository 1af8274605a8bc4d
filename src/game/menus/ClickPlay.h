#pragma once

#include "platform/Behaviour.h"
#include "platform/PanelGroup.h"

namespace ch {
class RotCam;
}

namespace ch {

/// The main menu's play button: fades the menu out, turns the camera rotor back and starts the
/// run.
class ClickPlay : public Behaviour {
  public:
    /// Needs the menu's orbit on "CamRotator", which it stops; switched off without it.
    void onCreate() override;
    SceneObject* camRotor = nullptr;

  private:
    bool basladimi = false;  ///< the button has been pressed
    bool fade = false;       ///< the cover is fading in
    bool oyunagec = false;   ///< the run is to be loaded

  public:
    SceneObject* panel = nullptr;     ///< the cover panel
    PanelGroup* guiGroup = nullptr;   ///< the menu's controls
    PanelGroup* fadeGroup = nullptr;  ///< the cover

    /// The play button's action.
    void FadeSt();
    void onFrame() override;

  private:
    Task DoFade();

    RotCam* orbit_ = nullptr;
};

}  // namespace ch
