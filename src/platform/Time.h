#pragma once

#include <algorithm>
#include <cstdint>

namespace ch {

/// Frame timing as the game sees it. Game time is real time times the time scale.
class Time {
  public:
    /// Game seconds of this frame (real delta x time scale, at most kMaxGameDelta).
    float deltaTime() const { return deltaTime_; }
    /// Real seconds of this frame.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Game seconds since the scene started.
    float time() const { return time_; }
    /// Factor between real and game time; 1 is real time. Never negative.
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = std::max(0.0f, scale); }
    /// Frames run since the engine started.
    std::int64_t frameCount() const { return frameCount_; }

    /// Longest game delta of one frame, in game seconds.
    static constexpr float kMaxGameDelta = 1.0f / 3.0f;

  private:
    friend class EngineAccess;
    // The engine's: starts a frame of `realSeconds`.
    void beginFrame(float realSeconds) {
        unscaledDeltaTime_ = realSeconds;
        deltaTime_ = std::min(realSeconds * timeScale_, kMaxGameDelta);
        time_ += deltaTime_;
        ++frameCount_;
    }
    void resetSceneClock() { time_ = 0.0f; }
    // A replay's: the clock as the recorded run found it.
    void restore(std::int64_t frameCount, float timeScale, float deltaTime,
                 float unscaledDeltaTime) {
        frameCount_ = frameCount;
        setTimeScale(timeScale);
        deltaTime_ = deltaTime;
        unscaledDeltaTime_ = unscaledDeltaTime;
    }

    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float time_ = 0.0f;
    float timeScale_ = 1.0f;
    std::int64_t frameCount_ = 0;
};

}  // namespace ch
