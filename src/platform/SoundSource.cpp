/*
 * Counts each play request, then plays the clip if one is set.
 */
#include "platform/SoundSource.h"

#include "platform/AudioOut.h"
#include "platform/Game.h"

namespace ch {

void SoundSource::play() {
    ++plays_;
    if (clip) {
        game().audio().play(*clip, volume);
    }
}

}  // namespace ch
