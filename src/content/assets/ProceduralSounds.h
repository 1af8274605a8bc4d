#pragma once

#include <memory>

#include "platform/Assets.h"

namespace ch {

/// The game's sounds, synthesized: short blips and whooshes made of swept tones, harmonics and
/// filtered noise under smooth envelopes (no clicks at either end). Mono, 44100 Hz.
class ProceduralSounds {
  public:
    /// The launch of a hop: a rising "bwip" over a breath of air.
    static std::shared_ptr<const SoundClip> hop();
    /// A token picked up: a bright two-note chime.
    static std::shared_ptr<const SoundClip> pickup();
    /// The loss: a falling tone sinking into a low thud.
    static std::shared_ptr<const SoundClip> loss();
    /// A button press: a short soft tick.
    static std::shared_ptr<const SoundClip> button();
};

}  // namespace ch
