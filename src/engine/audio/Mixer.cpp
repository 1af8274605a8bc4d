/*
 * Sums the playing clips and music loops into an output buffer and bends the sum to stay within
 * full scale. play() and playMusic() only edit the lists and the fade targets; mix() moves
 * positions and gains on, one step per output frame, and drops what has ended or faded out. Voices
 * and loops share ownership of their samples, so a clip stays alive while it sounds.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace ch {

float Mixer::limit(float x) {
    constexpr float knee = 0.6f;
    const float a = std::abs(x);
    if (a <= knee) {
        return x;
    }
    // Above the knee the excess is squashed by tanh into the remaining headroom.
    const float room = 1.0f - knee;
    // The slope is 1 at the knee, so the curve leaves the straight part without a kink. An input
    // of 1.0 gives 0.6 + 0.4 * tanh(1), about 0.905.
    const float y = knee + room * std::tanh((a - knee) / room);
    return x < 0.0f ? -y : y;
}

void Mixer::play(std::shared_ptr<const std::vector<float>> samples, float volume) {
    if (!samples || samples->empty() || volume <= 0.0f) {
        return;
    }
    if (static_cast<int>(voices_.size()) >= kVoices) {
        // Cutting the voice with the fewest samples left loses the least: of 200 and 5000 left,
        // the 200 goes. mix() erases finished voices, so the unsigned subtraction cannot wrap.
        auto nearestEnd =
            std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
                return a.samples->size() - a.position < b.samples->size() - b.position;
            });
        voices_.erase(nearestEnd);
    }
    voices_.push_back({std::move(samples), 0, std::clamp(volume, 0.0f, 1.0f)});
}

void Mixer::playMusic(std::shared_ptr<const std::vector<float>> samples) {
    // mix() reads a sample before it wraps the position, so an empty loop would read out of
    // bounds. It is treated as null.
    if (samples && samples->empty()) {
        samples = nullptr;
    }
    for (Loop& l : loops_) {
        if (samples && l.samples == samples && l.target > 0.0f) {
            return;  // already the music
        }
    }
    for (Loop& l : loops_) {
        l.target = 0.0f;
    }
    // A loop still fading out when it is asked for again fades back in where it stands.
    for (Loop& l : loops_) {
        if (samples && l.samples == samples) {
            l.target = 1.0f;
            return;
        }
    }
    if (samples) {
        loops_.push_back({std::move(samples), 0, 0.0f, 1.0f});
    }
}

void Mixer::mix(std::span<float> out, int channels) {
    channels = std::clamp(channels, 1, 2);
    std::fill(out.begin(), out.end(), 0.0f);
    const std::size_t frames = out.size() / static_cast<std::size_t>(channels);
    const auto width = static_cast<std::size_t>(channels);
    constexpr float kFadeStep = 1.0f / static_cast<float>(kMusicFadeFrames);
    // While paused this loops over an empty span, so positions and gains stay put and even a
    // half-done fade resumes where it was.
    for (Loop& l : musicPaused ? std::span<Loop>() : std::span<Loop>(loops_)) {
        const std::vector<float>& samples = *l.samples;
        const float level = musicVolume * masterVolume;
        for (std::size_t i = 0; i < frames; ++i) {
            // The clamp makes the gain land exactly on its target, which the removal below needs
            // to see 0.
            l.gain = l.gain < l.target ? std::min(l.target, l.gain + kFadeStep)
                                       : std::max(l.target, l.gain - kFadeStep);
            const float s = samples[l.position] * l.gain * level;
            l.position = l.position + 1 == samples.size() ? 0 : l.position + 1;
            for (std::size_t c = 0; c < width; ++c) {
                out[i * width + c] += s;
            }
        }
    }
    // A loop just added also has gain 0, so the target must be tested as well.
    std::erase_if(loops_, [](const Loop& l) { return l.target <= 0.0f && l.gain <= 0.0f; });
    for (Voice& v : voices_) {
        // A clip with 100 samples left adds only those to a 512-frame buffer.
        const std::size_t n = std::min(frames, v.samples->size() - v.position);
        const float gain = v.volume * effectsVolume * masterVolume;
        for (std::size_t i = 0; i < n; ++i) {
            const float s = (*v.samples)[v.position + i] * gain;
            for (int c = 0; c < channels; ++c) {
                out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] += s;
            }
        }
        v.position += n;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.position >= v.samples->size(); });
    for (float& s : out) {
        s = limit(s);
    }
}

}  // namespace ch
