#pragma once

#include <memory>

#include "platform/Assets.h"

namespace ch {

/// Where sounds go: the device's mixer, or nowhere when there is no device.
class AudioOut {
  public:
    virtual ~AudioOut() = default;
    /// Plays a sound effect once at `volume` (0..1) times the effects level.
    virtual void play(const SoundClip& clip, float volume) = 0;
    /// Loops `clip` as the music from its start, fading over from the loop that played before
    /// (about half a second); the loop already playing keeps on where it is; nullptr fades the
    /// music out. The music goes on across scene changes.
    virtual void playMusic(std::shared_ptr<const SoundClip> clip) = 0;
    /// Levels of all sound effects and of the music, 0 (silent) to 1 (full, the start); a new
    /// level reaches the sounds already playing too.
    virtual void setLevels(float effects, float music) = 0;
};

}  // namespace ch
