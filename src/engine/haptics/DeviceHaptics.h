#pragma once

#include "platform/Haptics.h"

namespace ch {

/// The machine's own motor: the browser's Vibration API in the page (navigator.vibrate, where
/// the browser has it), none on a desktop.
class DeviceHaptics final : public Haptics {
  public:
    void pulse(int milliseconds) override;
};

}  // namespace ch
