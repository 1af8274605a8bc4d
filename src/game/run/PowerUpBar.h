#pragma once

#include <cstdint>

#include "platform/SceneObject.h"
#include "platform/Slider.h"

namespace ch {

/// The in-run display's power-up countdown bar with the x2 speed and double-jump icons. One bar
/// serves both power-ups: the latest pickup of either kind sets its length, and it empties for
/// both at once. The ball controller owns it and hands it the run scene's parts.
class PowerUpBar {
  public:
    struct Parts {
        Slider* bar = nullptr;
        SceneObject* holder = nullptr;  ///< shows and hides the bar
        SceneObject* x2SpeedIcon = nullptr;
        SceneObject* doubleJumpIcon = nullptr;
        SceneObject* secondSlot = nullptr;  ///< where the second icon to be shown goes
    };
    enum class Icon { X2Speed, DoubleJump };

    PowerUpBar() = default;
    explicit PowerUpBar(Parts parts) : parts_(parts) {}

    /// A pickup: the bar's maximum, then its value, become `seconds`; the pickup's icon is shown
    /// (moved to the second slot when the other icon is showing already); the bar is shown.
    void show(Icon icon, std::int32_t seconds);
    /// There is a bar in the scene.
    bool present() const { return parts_.bar != nullptr; }
    /// One countdown step, 0.1 off the bar; true when the bar is now empty.
    bool drain();
    /// The bar is there and not empty.
    bool holdsTime() const;
    /// Hides the bar and both icons.
    void hide();

  private:
    Parts parts_;
};

}  // namespace ch
