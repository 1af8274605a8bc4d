#pragma once

#include "platform/Assets.h"

namespace ch {

/// Where sounds go: the device's mixer, or nowhere when there is no device.
class AudioOut {
  public:
    virtual ~AudioOut() = default;
    virtual void play(const SoundClip& clip, float volume) = 0;
};

}  // namespace ch
