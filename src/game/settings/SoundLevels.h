#pragma once

#include "game/progression/StoreKeys.h"
#include "platform/Behaviour.h"
#include "platform/Slider.h"

namespace ch {

class AudioOut;

/// The stored level of the sound effects or the music, 0 (silent) to 1 (full; also when
/// nothing is stored).
float storedLevel(const Store& store, FloatKey attenuation);
/// Applies both stored levels to the audio (every scene start, and each change on the sliders).
void applyStoredLevels(const Store& store, AudioOut& audio);

/// The settings screen's sound and music sliders, in percent (0 to 100): they show the stored
/// levels when the scene starts, and a change is stored and heard at once.
class SoundLevels : public Behaviour {
  public:
    Slider* soundS = nullptr;
    Slider* musicS = nullptr;

    void onCreate() override;
    /// Bound to the sliders' value-changed events.
    void soundAmountSettings();
    void musicAmountSettings();

  private:
    void store(const Slider* slider, FloatKey attenuation);
};

}  // namespace ch
