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
    const float y = knee + room * std::tanh((a - knee) / room);
    return x < 0.0f ? -y : y;
}

void Mixer::play(std::shared_ptr<const std::vector<float>> samples, float volume) {
    if (!samples || samples->empty() || volume <= 0.0f) {
        return;
    }
    if (static_cast<int>(voices_.size()) >= kVoices) {
        auto nearestEnd =
            std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) {
                return a.samples->size() - a.position < b.samples->size() - b.position;
            });
        voices_.erase(nearestEnd);
    }
    voices_.push_back({std::move(samples), 0, std::clamp(volume, 0.0f, 1.0f)});
}

void Mixer::mix(std::span<float> out, int channels) {
    channels = std::clamp(channels, 1, 2);
    std::fill(out.begin(), out.end(), 0.0f);
    const std::size_t frames = out.size() / static_cast<std::size_t>(channels);
    for (Voice& v : voices_) {
        const std::size_t n = std::min(frames, v.samples->size() - v.position);
        const float gain = v.volume * masterVolume;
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
