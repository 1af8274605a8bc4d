#include "content/assets/ProceduralSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace ch {

namespace {
constexpr float kTau = 6.28318531f;
constexpr int kRate = 44100;

// Deterministic white noise: the same clip on every start.
class Noise {
  public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

  private:
    std::uint32_t state_ = 22222u;
};

// A one-pole low-pass filter.
class LowPass {
  public:
    float step(float x, float hz) {
        const float a = 1.0f - std::exp(-kTau * hz / static_cast<float>(kRate));
        y_ += (x - y_) * a;
        return y_;
    }

  private:
    float y_ = 0.0f;
};

std::shared_ptr<SoundClip> makeClip(std::string name, float seconds) {
    auto clip = std::make_shared<SoundClip>();
    clip->name = std::move(name);
    clip->sampleRate = kRate;
    clip->samples.resize(static_cast<std::size_t>(seconds * static_cast<float>(kRate)));
    return clip;
}

// Attack then exponential decay, reaching silence exactly at the end.
float envelope(float t, float length, float attack, float decay) {
    const float rise = std::min(1.0f, t / std::max(attack, 1e-4f));
    const float fall = std::exp(-t / std::max(decay, 1e-4f));
    const float tail = std::clamp((length - t) / 0.01f, 0.0f, 1.0f);
    return rise * fall * tail;
}

// Peak normalisation to `peak`.
void normalise(SoundClip& clip, float peak) {
    float m = 0.0f;
    for (float s : clip.samples) {
        m = std::max(m, std::abs(s));
    }
    if (m > 0.0f) {
        for (float& s : clip.samples) {
            s *= peak / m;
        }
    }
}
}  // namespace

std::shared_ptr<const SoundClip> ProceduralSounds::hop() {
    constexpr float kLength = 0.16f;
    auto clip = makeClip("hop", kLength);
    Noise noise;
    LowPass air;
    float phase = 0.0f;
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / kLength;
        // 260 Hz up to 720 Hz, fast at first.
        const float hz = 260.0f + 460.0f * (1.0f - (1.0f - u) * (1.0f - u));
        phase += kTau * hz / kRate;
        const float tone = std::sin(phase) + 0.25f * std::sin(2.0f * phase);
        const float whoosh = air.step(noise.next(), 900.0f + 2500.0f * u);
        clip->samples[i] = tone * envelope(t, kLength, 0.004f, 0.05f) +
                           whoosh * 0.9f * envelope(t, kLength, 0.02f, 0.06f);
    }
    normalise(*clip, 0.5f);
    return clip;
}

std::shared_ptr<const SoundClip> ProceduralSounds::pickup() {
    constexpr float kLength = 0.42f;
    auto clip = makeClip("pickup", kLength);
    // Two notes a fifth apart (E6, B6), each with a bell's partials.
    const float notes[2] = {1318.5f, 1975.5f};
    const float starts[2] = {0.0f, 0.075f};
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float s = 0.0f;
        for (int n = 0; n < 2; ++n) {
            const float local = t - starts[n];
            if (local < 0.0f) {
                continue;
            }
            const float f = notes[n];
            const float env = envelope(local, kLength - starts[n], 0.003f, 0.12f);
            s += env * (std::sin(kTau * f * local) +
                        0.35f * std::sin(kTau * 2.76f * f * local) * std::exp(-local / 0.04f) +
                        0.2f * std::sin(kTau * 2.0f * f * local));
        }
        clip->samples[i] = s;
    }
    normalise(*clip, 0.5f);
    return clip;
}

std::shared_ptr<const SoundClip> ProceduralSounds::loss() {
    constexpr float kLength = 0.85f;
    auto clip = makeClip("loss", kLength);
    Noise noise;
    LowPass rumble;
    LowPass soften;
    float phase = 0.0f;
    float thudPhase = 0.0f;
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / kLength;
        // 440 Hz sliding down to 70 Hz; a soft square (odd harmonics) for an arcade tone.
        const float hz = 440.0f * std::pow(70.0f / 440.0f, u);
        phase += kTau * hz / kRate;
        const float tone =
            std::sin(phase) + std::sin(3.0f * phase) / 3.0f + std::sin(5.0f * phase) / 5.0f;
        const float toneEnv = envelope(t, kLength, 0.01f, 0.35f);
        // The thud when the ball comes down, a third of the way in.
        const float tt = t - 0.28f;
        float thud = 0.0f;
        if (tt >= 0.0f) {
            thudPhase += kTau * (55.0f + 40.0f * std::exp(-tt / 0.05f)) / kRate;
            thud = std::sin(thudPhase) * envelope(tt, kLength - 0.28f, 0.003f, 0.15f) +
                   rumble.step(noise.next(), 400.0f) * 2.0f *
                       envelope(tt, kLength - 0.28f, 0.002f, 0.08f);
        }
        clip->samples[i] = soften.step(tone * toneEnv * 0.7f + thud * 1.2f, 3000.0f);
    }
    normalise(*clip, 0.55f);
    return clip;
}

std::shared_ptr<const SoundClip> ProceduralSounds::button() {
    constexpr float kLength = 0.07f;
    auto clip = makeClip("button", kLength);
    Noise noise;
    LowPass click;
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float tone = std::sin(kTau * 1250.0f * t) * envelope(t, kLength, 0.001f, 0.018f);
        const float tick =
            click.step(noise.next(), 5000.0f) * envelope(t, kLength, 0.0005f, 0.004f);
        clip->samples[i] = tone + tick * 1.5f;
    }
    normalise(*clip, 0.4f);
    return clip;
}

}  // namespace ch
