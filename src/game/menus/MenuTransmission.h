#pragma once

#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/PanelGroup.h"

namespace ch {

/// A scene-change button: fades the scene's controls out and the cover in, and changes to
/// `loadLevel` a second after the press.
class MenuTransmission : public Behaviour {
  private:
    bool tikladimi = false;  ///< the button has been pressed

  public:
    std::int32_t loadLevel = 0;       ///< the scene index to change to
    SceneObject* panel = nullptr;     ///< the cover panel
    PanelGroup* guiGroup = nullptr;   ///< the scene's controls
    PanelGroup* fadeGroup = nullptr;  ///< the cover

    /// The button's action.
    void Click();
    /// The timed task Click starts: one game second, then the scene change.
    Task wait();
    void onFrame() override;
};

}  // namespace ch
