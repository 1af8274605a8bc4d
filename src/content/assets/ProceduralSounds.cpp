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

// The frequency of a note by its MIDI number (69 is A4, 440 Hz).
float noteHz(int midi) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// Adds `voice(t)` (t in seconds from the note's start, for `length` seconds) into a loop from
// `start` seconds on, wrapping past its end to its start: the tails of the last notes then sound
// under the first ones of the next pass, and the loop has no seam.
template <class Voice>
void addWrapped(SoundClip& loop, float start, float length, Voice&& voice) {
    const std::size_t n = loop.samples.size();
    const auto first = static_cast<std::size_t>(start * static_cast<float>(kRate));
    const auto count = static_cast<std::size_t>(length * static_cast<float>(kRate));
    for (std::size_t i = 0; i < count; ++i) {
        loop.samples[(first + i) % n] += voice(static_cast<float>(i) / kRate);
    }
}

// A bright naive sawtooth in -1..1 for a phase in turns (the filters after it take the edge off).
float saw(float turns) {
    return 2.0f * (turns - std::floor(turns)) - 1.0f;
}

// Rises over `attack`, holds, and falls over `release` once `hold` has passed; 0 at both ends.
float padEnvelope(float t, float attack, float hold, float release) {
    if (t < attack) {
        return t / attack;
    }
    if (t < hold) {
        return 1.0f;
    }
    return std::max(0.0f, 1.0f - (t - hold) / release);
}

// The four chords of both loops, two bars each: the root below, then three tones (MIDI).
struct Chord {
    int root;
    int tones[3];
};
constexpr Chord kChords[4] = {
    {45, {57, 60, 64}},  // A minor
    {41, {53, 57, 60}},  // F
    {48, {55, 60, 64}},  // C
    {43, {55, 59, 62}},  // G
};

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

std::shared_ptr<const SoundClip> ProceduralSounds::purchase() {
    constexpr float kLength = 0.8f;
    auto clip = makeClip("purchase", kLength);
    // C6, E6, G6, C7, 60 ms apart, each a bell (a sine with a quickly fading inharmonic partial).
    const int notes[4] = {84, 88, 91, 96};
    for (int n = 0; n < 4; ++n) {
        const float start = 0.06f * static_cast<float>(n);
        const float f = noteHz(notes[n]);
        const float length = kLength - start;
        addWrapped(*clip, start, length, [&](float t) {
            return envelope(t, length, 0.002f, 0.16f + 0.04f * static_cast<float>(n)) *
                   (std::sin(kTau * f * t) +
                    0.3f * std::sin(kTau * 2.76f * f * t) * std::exp(-t / 0.05f));
        });
    }
    normalise(*clip, 0.5f);
    return clip;
}

std::shared_ptr<const SoundClip> ProceduralSounds::refusal() {
    constexpr float kLength = 0.32f;
    auto clip = makeClip("refusal", kLength);
    // Two buzzes of a soft square, the second a little lower, under a low-pass.
    for (int n = 0; n < 2; ++n) {
        const float start = 0.14f * static_cast<float>(n);
        const float f = n == 0 ? 196.0f : 174.6f;
        LowPass soften;
        addWrapped(*clip, start, 0.12f, [&](float t) {
            const float square = std::sin(kTau * f * t) + std::sin(3.0f * kTau * f * t) / 3.0f +
                                 std::sin(5.0f * kTau * f * t) / 5.0f;
            return soften.step(square, 1800.0f) * padEnvelope(t, 0.005f, 0.08f, 0.035f);
        });
    }
    normalise(*clip, 0.3f);
    return clip;
}

std::shared_ptr<const SoundClip> ProceduralSounds::crystal() {
    constexpr float kLength = 0.1f;
    auto clip = makeClip("crystal", kLength);
    // E7 with a glassy partial a fifth and an octave up, gone in a few hundredths of a second.
    const float f = noteHz(100);
    for (std::size_t i = 0; i < clip->samples.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        clip->samples[i] = envelope(t, kLength, 0.001f, 0.025f) *
                           (std::sin(kTau * f * t) + 0.5f * std::sin(kTau * 1.5f * f * t));
    }
    normalise(*clip, 0.3f);
    return clip;
}

std::shared_ptr<const SoundClip> ProceduralSounds::menuMusic() {
    constexpr float kBeat = 60.0f / 96.0f;  // seconds
    constexpr float kBar = 4.0f * kBeat;
    auto clip = makeClip("menuMusic", 8.0f * kBar);
    for (int c = 0; c < 4; ++c) {
        const Chord& chord = kChords[c];
        const float start = 2.0f * kBar * static_cast<float>(c);
        // Pads: two saws a hair apart per tone, softened, swelling in and fading over the next
        // chord's start.
        for (int tone : chord.tones) {
            const float f = noteHz(tone);
            LowPass warm, warmer;
            addWrapped(*clip, start, 2.0f * kBar + 1.0f, [&](float t) {
                const float raw = saw(f * 0.998f * t) + saw(f * 1.002f * t);
                return warmer.step(warm.step(raw, 900.0f), 900.0f) * 0.5f *
                       padEnvelope(t, 0.8f, 2.0f * kBar, 1.0f);
            });
        }
        // The bass: the root, a bar at a time.
        for (int bar = 0; bar < 2; ++bar) {
            const float f = noteHz(chord.root);
            addWrapped(*clip, start + kBar * static_cast<float>(bar), kBar, [&](float t) {
                return (std::sin(kTau * f * t) + 0.2f * std::sin(2.0f * kTau * f * t)) * 0.9f *
                       padEnvelope(t, 0.03f, kBar - 0.25f, 0.2f);
            });
        }
        // The arpeggio: eighth notes up and down the chord an octave up, plucked.
        constexpr int kPattern[8] = {0, 1, 2, 1, 0, 1, 2, 3};
        for (int step = 0; step < 16; ++step) {
            const int k = kPattern[step % 8];
            const int midi = (k == 3 ? chord.tones[0] + 12 : chord.tones[k]) + 12;
            const float f = noteHz(midi);
            addWrapped(*clip, start + 0.5f * kBeat * static_cast<float>(step), 0.9f, [&](float t) {
                return envelope(t, 0.9f, 0.004f, 0.22f) *
                       (std::sin(kTau * f * t) + 0.15f * std::sin(2.0f * kTau * f * t)) * 0.35f;
            });
        }
    }
    normalise(*clip, 0.28f);
    return clip;
}

std::shared_ptr<const SoundClip> ProceduralSounds::runMusic() {
    constexpr float kBeat = 60.0f / 124.0f;  // seconds
    constexpr float kBar = 4.0f * kBeat;
    auto clip = makeClip("runMusic", 8.0f * kBar);
    Noise noise;
    for (int beat = 0; beat < 32; ++beat) {
        const float at = kBeat * static_cast<float>(beat);
        // The kick: a sine dropping from 150 to 45 Hz.
        float kickPhase = 0.0f;
        addWrapped(*clip, at, 0.3f, [&](float t) {
            kickPhase += kTau * (45.0f + 105.0f * std::exp(-t / 0.03f)) / kRate;
            return std::sin(kickPhase) * envelope(t, 0.3f, 0.002f, 0.12f) * 1.1f;
        });
        // The hat between the beats: noise with its low part taken out.
        LowPass body;
        addWrapped(*clip, at + 0.5f * kBeat, 0.06f, [&](float t) {
            const float n = noise.next();
            return (n - body.step(n, 6000.0f)) * envelope(t, 0.06f, 0.001f, 0.018f) * 0.35f;
        });
        // The clap on the second and fourth beat: a burst of mid noise over a short tone.
        if (beat % 2 == 1) {
            LowPass band;
            addWrapped(*clip, at, 0.2f, [&](float t) {
                const float n = band.step(noise.next(), 2500.0f);
                return (n * 1.6f + 0.3f * std::sin(kTau * 190.0f * t)) *
                       envelope(t, 0.2f, 0.002f, 0.06f) * 0.5f;
            });
        }
    }
    for (int c = 0; c < 4; ++c) {
        const Chord& chord = kChords[c];
        const float start = 2.0f * kBar * static_cast<float>(c);
        // The bass: eighth notes on the root, every fourth an octave up, a softened saw.
        for (int step = 0; step < 16; ++step) {
            const float f = noteHz(chord.root + (step % 4 == 3 ? 12 : 0));
            LowPass round;
            addWrapped(*clip, start + 0.5f * kBeat * static_cast<float>(step), 0.5f * kBeat,
                       [&](float t) {
                           return round.step(saw(f * t), 700.0f) * 0.8f *
                                  padEnvelope(t, 0.004f, 0.5f * kBeat - 0.06f, 0.05f);
                       });
        }
        // The arpeggio: sixteenth notes over the chord two octaves up, short and bright.
        constexpr int kPattern[4] = {0, 1, 2, 1};
        for (int step = 0; step < 32; ++step) {
            const float f = noteHz(chord.tones[kPattern[step % 4]] + 12 + (step % 8 >= 4 ? 12 : 0));
            addWrapped(*clip, start + 0.25f * kBeat * static_cast<float>(step), 0.3f, [&](float t) {
                return envelope(t, 0.3f, 0.002f, 0.07f) *
                       (std::sin(kTau * f * t) + 0.3f * std::sin(3.0f * kTau * f * t)) * 0.18f;
            });
        }
    }
    normalise(*clip, 0.32f);
    return clip;
}

}  // namespace ch
