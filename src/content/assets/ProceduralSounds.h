#pragma once

#include <memory>

#include "platform/Assets.h"

namespace ch {

/// The game's sounds, synthesized: short blips and whooshes made of swept tones, harmonics and
/// filtered noise under smooth envelopes (no clicks at either end), and two music loops. Mono,
/// 44100 Hz.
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
    /// A purchase or an upgrade: four bell notes climbing a major chord.
    static std::shared_ptr<const SoundClip> purchase();
    /// What cannot be done: two short low buzzes.
    static std::shared_ptr<const SoundClip> refusal();
    /// A crystal earned: a tiny glassy tick.
    static std::shared_ptr<const SoundClip> crystal();

    // The music: loops that join end to start without a seam (the notes' tails at the end sound
    // again at the start), four chords of two bars each (A minor, F, C, G).
    /// The menus': slow soft pads, a low bass and a gentle arpeggio, 96 beats a minute.
    static std::shared_ptr<const SoundClip> menuMusic();
    /// The run's: a steady kick, hats and claps, a driving bass and a quick arpeggio, 124 beats a
    /// minute.
    static std::shared_ptr<const SoundClip> runMusic();
};

}  // namespace ch
