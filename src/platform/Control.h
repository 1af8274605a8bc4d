#pragma once

#include "platform/Widget.h"

namespace ch {

/// Base of the widgets a player works (buttons, sliders, drop-downs, text entries): they carry
/// an interactable flag of their own, which every PanelGroup above them cascades onto. A
/// control that is not interactable takes no press and is drawn in its disabled look.
class Control : public Widget {
  public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }

    bool takesInput() const override { return interactable_; }

  private:
    bool interactable_ = true;
};

}  // namespace ch
