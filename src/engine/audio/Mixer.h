#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace ch {

/// A small software mixer: up to kVoices sounds at once, each a mono clip at the output's rate
/// with its own volume, and one music loop (two while one fades over to the next), summed into
/// mono or interleaved stereo and kept from clipping by a soft limiter. Not thread-safe by
/// itself; the audio device guards it.
class Mixer {
  public:
    static constexpr int kVoices = 12;
    /// Output frames a music loop takes to fade in or out (half a second at 44100 Hz).
    static constexpr int kMusicFadeFrames = 22050;

    /// Starts a clip; when every voice is busy, the one nearest its end makes room.
    void play(std::shared_ptr<const std::vector<float>> samples, float volume);
    /// Loops `samples` as the music: the loop playing fades out while this one fades in from its
    /// start. The same samples again change nothing; null fades the music out.
    void playMusic(std::shared_ptr<const std::vector<float>> samples);
    /// Fills `out` with `channels` interleaved channels (1 or 2) of the next frames, in -1..1.
    void mix(std::span<float> out, int channels);
    int activeVoices() const { return static_cast<int>(voices_.size()); }
    /// Music loops sounding now (2 while fading over).
    int activeLoops() const { return static_cast<int>(loops_.size()); }

    /// Overall level, 0..1.
    float masterVolume = 0.8f;
    /// Levels of the sound effects and of the music, 0..1; they apply to what is playing too.
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;
    /// While set, the music stops where it is (and goes on from there); effects still play.
    bool musicPaused = false;

    /// The limiter's curve: unity for quiet signals, bending smoothly toward ±1 above 0.6.
    static float limit(float x);

  private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        std::size_t position = 0;
        float volume = 1.0f;
    };
    struct Loop {
        std::shared_ptr<const std::vector<float>> samples;
        std::size_t position = 0;
        float gain = 0.0f;  ///< 0..1, moving toward `target` by 1/kMusicFadeFrames a frame
        float target = 1.0f;
    };
    std::vector<Voice> voices_;
    std::vector<Loop> loops_;
};

}  // namespace ch
