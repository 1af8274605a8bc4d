#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/Widget.h"

namespace ch {

class Button;

/// What the back key (Escape, a phone's back button) does where this object is on screen. The
/// key first closes an open drop-down list or gives up the text field that has the keyboard;
/// failing those, the BackKey drawn last (topmost) among those that are live, under
/// interactable panel groups and not faded out entirely, presses its button (when it can be
/// pressed) or runs its actions. With none, the key does nothing.
class BackKey : public Widget {
  public:
    BackKey() {
        raycastTarget = false;
        size = Vec2(0.0f);
    }
    /// The button the key presses, as a finger would (its press sound included).
    Button* presses = nullptr;
    void onBack(std::function<void()> action) { actions_.push_back(std::move(action)); }
    const std::vector<std::function<void()>>& actions() const { return actions_; }

  private:
    std::vector<std::function<void()>> actions_;
};

}  // namespace ch
