#pragma once

#include <algorithm>

#include "platform/Component.h"

namespace ch {

/// A group of widgets with a shared opacity and interactable flag, both cascading to every
/// widget below its object. The opacity is clamped into 0..1 on every change, so a fade that
/// steps past a bound lands exactly on it.
class PanelGroup : public Component {
  public:
    explicit PanelGroup(float opacity = 1.0f, bool interactable = true)
        : opacity_(std::clamp(opacity, 0.0f, 1.0f)), interactable_(interactable) {}

    float opacity() const { return opacity_; }
    void setOpacity(float opacity) { opacity_ = std::clamp(opacity, 0.0f, 1.0f); }
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    /// When false, pointer presses pass through the group's widgets.
    bool blocksRaycasts = true;

  private:
    float opacity_;
    bool interactable_;
};

}  // namespace ch
