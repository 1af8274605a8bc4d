#pragma once

#include "platform/Behaviour.h"
#include "platform/PanelGroup.h"
#include "platform/protocol/LeaderboardProtocol.h"

namespace ch {
class RotCam;
}

namespace ch {

/// The main menu's play button: fades the menu out, turns the camera rotor back and starts the
/// run. At the press it asks the score server for the run's ticket (WhenStart::RequestTicket),
/// for the all-time board, or for today's from the daily button.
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
    /// The daily button's: the same run, on today's course and board.
    void DailySt();
    void onFrame() override;

  private:
    Task DoFade();
    void play(protocol::Board board);

    RotCam* orbit_ = nullptr;
};

}  // namespace ch
