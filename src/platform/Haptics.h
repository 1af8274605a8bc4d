#pragma once

namespace ch {

/// The device's vibration motor: short pulses that a phone's player feels (a landing, a pickup,
/// the loss). Where there is no motor (a desktop, a browser without the Vibration API) a pulse
/// does nothing. Whether the player wants them is the game's to ask first (the store).
class Haptics {
  public:
    virtual ~Haptics() = default;
    /// One pulse of `milliseconds` (usual values 10 to 80); a new pulse replaces one under way.
    virtual void pulse(int milliseconds) = 0;
};

}  // namespace ch
