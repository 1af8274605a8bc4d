#pragma once

#include "platform/Behaviour.h"
#include "platform/PanelGroup.h"

namespace ch {

/// A tutorial panel of the market or the upgrade shop, shown until the player has dismissed it
/// once.
class SkipTutorial : public Behaviour {
  public:
    PanelGroup* panelGroup = nullptr;  ///< the tutorial panel's group
    SceneObject* panel = nullptr;      ///< the tutorial panel

  private:
    bool tikladimi = false;  ///< dismissal in progress

  public:
    void onCreate() override;
    /// The dismiss button's action.
    void skipTutorial();
    void onFrame() override;
};

}  // namespace ch
