/*
 * Stores each level as an attenuation, one minus the level, so that an entry reading 0 means full
 * sound. Both slider handlers go through store(), which writes the attenuation and then applies
 * the levels from the store.
 */
#include "game/settings/SoundLevels.h"

#include <algorithm>

#include "platform/AudioOut.h"
#include "platform/Game.h"

namespace ch {

namespace {
constexpr float kPercent = 100.0f;  // slider units of the full level
}  // namespace

float storedLevel(const Store& store, FloatKey attenuation) {
    return std::clamp(1.0f - read(store, attenuation), 0.0f, 1.0f);
}

void applyStoredLevels(const Store& store, AudioOut& audio) {
    audio.setLevels(storedLevel(store, kSoundAttenuation), storedLevel(store, kMusicAttenuation));
}

void SoundLevels::onCreate() {
    const Store& s = game().store();
    if (soundS != nullptr) {
        soundS->setValue(storedLevel(s, kSoundAttenuation) * kPercent);
    }
    if (musicS != nullptr) {
        musicS->setValue(storedLevel(s, kMusicAttenuation) * kPercent);
    }
}

void SoundLevels::soundAmountSettings() {
    store(soundS, kSoundAttenuation);
}

void SoundLevels::musicAmountSettings() {
    store(musicS, kMusicAttenuation);
}

// A slider at 75 gives the level 0.75 and stores 0.25; storedLevel turns that back into 0.75,
// which onCreate shows as 75.
void SoundLevels::store(const Slider* slider, FloatKey attenuation) {
    if (slider == nullptr) {
        return;
    }
    Store& s = game().store();
    // Showing the stored level at the start moves the slider too; that stores nothing new.
    const float turnDown = 1.0f - std::clamp(slider->value() / kPercent, 0.0f, 1.0f);
    if (turnDown != read(s, attenuation)) {
        write(s, attenuation, turnDown);
    }
    // Both levels go out together because setLevels takes the pair.
    applyStoredLevels(s, game().audio());
}

}  // namespace ch
