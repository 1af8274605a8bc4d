/*
 * Opens one SDL output device and feeds it from a mixer that two threads share. Clips pass through
 * converted() on the caller's side, which keeps a copy at the device's rate, and the mixer
 * receives that copy under the mutex. SDL's audio thread then pulls frames through callback()
 * under the same mutex. Until start() has opened a device, sounds are dropped, while the levels
 * and the music asked for last are remembered.
 */
#include "engine/audio/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/Assets.h"

namespace ch {

void SdlAudio::start() {
    if (started_) {
        return;
    }
    // Set before the attempt, so a failed opening is neither retried nor logged again.
    started_ = true;
    EngineLog& log = log_;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.report(std::string("audio: no sound device (") + SDL_GetError() +
                   "); playing silently");
        return;
    }
    // No device at all: say so before asking for one, which some backends answer with pages of
    // their own complaints. (-1 means the backend cannot tell; then it is asked.)
    if (SDL_GetNumAudioDevices(0) == 0) {
        log.report("audio: no sound device; playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // About 12 ms a buffer: a hop sounds with the hop.
    want.samples = 512;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts the two channels to whatever layout the device has.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        log.report(std::string("audio: no sound device (") + SDL_GetError() +
                   "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // Only the rate was allowed to differ from what was asked, and converted() needs it before
    // refreshMusic() runs. The device opens paused, so the callback starts only after the music is
    // in place.
    rate_ = have.freq;
    channels_ = 2;
    refreshMusic();
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) {
        // Closing stops the callback, which uses the mixer and the mutex, before those members are
        // destroyed.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }
}

void SdlAudio::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    std::span<float> out(reinterpret_cast<float*>(stream),
                         static_cast<std::size_t>(bytes) / sizeof(float));
    std::lock_guard lock(audio->mutex_);
    audio->mixer_.mix(out, audio->channels_);
}

std::shared_ptr<const std::vector<float>> SdlAudio::converted(const SoundClip& clip) {
    auto it = clips_.find(&clip);
    // The address alone does not identify a clip's contents, which may be replaced later, so the
    // data pointer, size and rate must match as well.
    if (it != clips_.end() && it->second.data == clip.samples.data() &&
        it->second.size == clip.samples.size() && it->second.rate == clip.sampleRate) {
        return it->second.samples;
    }
    auto samples = std::make_shared<std::vector<float>>();
    if (clip.sampleRate == rate_ || clip.sampleRate <= 0) {
        *samples = clip.samples;
    } else {
        // Linear resampling is enough for short synthesized blips.
        const double step = static_cast<double>(clip.sampleRate) / rate_;
        // A 22050 Hz clip on a 44100 Hz device has a step of 0.5, so 1000 samples become 2000.
        // Output 3 reads position 1.5, halfway between samples 1 and 2; output 1999 reads 999.5,
        // where the clamp repeats the last sample.
        const auto n = static_cast<std::size_t>(static_cast<double>(clip.samples.size()) / step);
        samples->resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double at = static_cast<double>(i) * step;
            const auto k = static_cast<std::size_t>(at);
            const float f = static_cast<float>(at - static_cast<double>(k));
            const float a = clip.samples[std::min(k, clip.samples.size() - 1)];
            const float b = clip.samples[std::min(k + 1, clip.samples.size() - 1)];
            (*samples)[i] = a + (b - a) * f;
        }
    }
    clips_[&clip] = {clip.samples.data(), clip.samples.size(), clip.sampleRate, samples};
    return samples;
}

void SdlAudio::playMusic(std::shared_ptr<const SoundClip> clip) {
    music_ = clip;
    if (device_ == 0) {
        return;
    }
    // Converted before the lock is taken, so the audio thread does not wait for the resampling. An
    // unchanged clip yields the same cached samples, which the mixer takes as no change.
    auto samples = clip ? converted(*clip) : nullptr;
    std::lock_guard lock(mutex_);
    mixer_.playMusic(std::move(samples));
}

void SdlAudio::refreshMusic() {
    if (music_) {
        playMusic(music_);
    }
}

void SdlAudio::setLevels(float effects, float music) {
    std::lock_guard lock(mutex_);
    mixer_.effectsVolume = std::clamp(effects, 0.0f, 1.0f);
    mixer_.musicVolume = std::clamp(music, 0.0f, 1.0f);
}

void SdlAudio::setHeld(bool held) {
    if (device_ == 0 || held == held_) {
        return;
    }
    held_ = held;
    SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

void SdlAudio::setMusicPaused(bool paused) {
    std::lock_guard lock(mutex_);
    mixer_.musicPaused = paused;
}

void SdlAudio::play(const SoundClip& clip, float volume) {
    if (device_ == 0 || clip.samples.empty()) {
        return;
    }
    auto samples = converted(clip);
    std::lock_guard lock(mutex_);
    mixer_.play(std::move(samples), volume);
}

}  // namespace ch
