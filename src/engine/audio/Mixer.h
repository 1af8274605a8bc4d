#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace ch {

/// A small software mixer: up to kVoices sounds at once, each a mono clip at the output's rate
/// with its own volume, summed into mono or interleaved stereo and kept from clipping by a soft
/// limiter. Not thread-safe by itself; the audio device guards it.
class Mixer {
  public:
    static constexpr int kVoices = 12;

    /// Starts a clip; when every voice is busy, the one nearest its end makes room.
    void play(std::shared_ptr<const std::vector<float>> samples, float volume);
    /// Fills `out` with `channels` interleaved channels (1 or 2) of the next frames, in -1..1.
    void mix(std::span<float> out, int channels);
    int activeVoices() const { return static_cast<int>(voices_.size()); }

    /// Overall level, 0..1.
    float masterVolume = 0.8f;

    /// The limiter's curve: unity for quiet signals, bending smoothly toward ±1 above 0.6.
    static float limit(float x);

  private:
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        std::size_t position = 0;
        float volume = 1.0f;
    };
    std::vector<Voice> voices_;
};

}  // namespace ch
