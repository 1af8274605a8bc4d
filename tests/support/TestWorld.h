#pragma once
// A real engine, headless, on a scene a test builds itself.

#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "engine/store/MemoryStore.h"
#include "support/TestServices.h"

namespace ch::test {

inline constexpr float kFrame = 1.0f / 60.0f;  // real seconds of one headless frame

class TestWorld {
  public:
    using Build = std::function<void(int index, Scene& scene)>;

    /// `ads`: the ad service (an idle one when null); one that is also an Overlay is registered
    /// with the engine, as the game registers its own.
    explicit TestWorld(Build build, SystemLanguage language = SystemLanguage::English,
                       std::uint64_t seed = 1, std::unique_ptr<RewardedAds> ads = nullptr);

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    Game& game() { return *engine_; }
    MemoryStore& store() { return *store_; }
    RecordingHttp& http() { return *http_; }
    RecordingAudio& audio() { return *audio_; }
    RecordingHaptics& haptics() { return *haptics_; }
    EngineLog& log() { return log_; }

    /// Builds and starts scene `index` (runs the creation steps).
    void start(int index = 1) { engine_->startScene(index); }
    /// Runs `n` frames of kFrame real seconds.
    void frames(int n = 1);
    /// Presses the button on the object `name` (handled in the next frame's step 4).
    void press(std::string_view name);
    SceneObject& object(std::string_view name);
    /// Whether the log holds `line` (every line kept since the start).
    bool logged(std::string_view line) const;

  private:
    EngineLog log_;
    MemoryStore* store_;
    RecordingHttp* http_;
    RecordingAudio* audio_;
    RecordingHaptics* haptics_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace ch::test
