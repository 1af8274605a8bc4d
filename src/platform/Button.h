#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/Control.h"

namespace ch {

/// A pressable button. A press (a pointer released over it, or a scenario's press) reaches the
/// bound actions only while the button and every PanelGroup above it are interactable and its
/// object is active; the engine's user-interface pass runs them, in binding order.
class Button : public Control {
  public:
    WidgetKind kind() const override { return WidgetKind::Button; }
    void onClick(std::function<void()> action) { actions_.push_back(std::move(action)); }
    const std::vector<std::function<void()>>& actions() const { return actions_; }

    // Look.
    Color normalColor = Color::rgba8(20, 34, 58, 220);
    Color pressedColor = Color::rgba8(0, 200, 230, 255);
    Color disabledColor = Color::rgba8(40, 44, 56, 150);
    Color borderColor = Color::rgba8(0, 230, 255, 255);
    float cornerRadius = 24.0f;  ///< canvas units
    /// Drawn as a disabled button is while it still takes presses: what it offers is out of reach
    /// now (a price the balance does not cover), and a press says why.
    bool dimmed = false;

    // For the engine: held down by a pointer right now (drawn pressed).
    bool held = false;

  private:
    std::vector<std::function<void()>> actions_;
};

}  // namespace ch
