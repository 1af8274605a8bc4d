#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/log/EngineLog.h"
#include "platform/AudioOut.h"

namespace ch {

/// Sound through the machine's audio device (SDL2). The device opens with start() (once the
/// window is up, so a run that cannot open one stays quiet about sound too); without a device
/// it stays silent and says so once in the log. Clips are converted to the device's rate once
/// and kept.
class SdlAudio final : public AudioOut {
  public:
    explicit SdlAudio(EngineLog& log) : log_(log) {}
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// Opens the default device; plays nothing before. Later calls do nothing.
    void start();
    void play(const SoundClip& clip, float volume) override;
    /// Asked for before the device opened, the music starts when it opens.
    void playMusic(std::shared_ptr<const SoundClip> clip) override;
    /// Plays the music asked for last again from what its clip holds now: a clip that got its
    /// samples after it was asked for (the page makes its music after the first frame) starts.
    void refreshMusic();
    void setLevels(float effects, float music) override;
    /// While the game is held (the window hidden or without the focus) the device is paused, so
    /// the music stops where it is and goes on from there.
    void setHeld(bool held);
    /// While the game lies under a full-screen overlay (the pause screen, a video) its music
    /// stops where it is and goes on from there; the overlay's own clicks still sound.
    void setMusicPaused(bool paused);
    bool open() const { return device_ != 0; }

  private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    std::shared_ptr<const std::vector<float>> converted(const SoundClip& clip);

    EngineLog& log_;
    bool started_ = false;
    std::uint32_t device_ = 0;
    bool held_ = false;
    int rate_ = 44100;
    int channels_ = 2;
    std::mutex mutex_;  // guards mixer_ between the game and the device's thread
    Mixer mixer_;
    struct Cached {
        const float* data;
        std::size_t size;
        int rate;
        std::shared_ptr<const std::vector<float>> samples;
    };
    std::unordered_map<const SoundClip*, Cached> clips_;
    std::shared_ptr<const SoundClip> music_;  // the music asked for last
};

}  // namespace ch
