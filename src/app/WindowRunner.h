#pragma once

#include <functional>
#include <string>

#include "app/Options.h"

namespace ch {

class Engine;
class EngineLog;
class EffectsRelay;
class SdlAudio;

/// The real-time mode: opens the window, draws with the OpenGL renderer and runs the engine's
/// frames at the display's pace until the game quits, the window closes or --frames N frames
/// have run. ESC is the back key (Engine::back). While the window is minimized or unfocused the
/// game is held and costs nothing (a run pauses, and counts 3-2-1 when it comes back).
class WindowRunner {
  public:
    WindowRunner(Engine& engine, EngineLog& log, const Options& options, EffectsRelay* effects)
        : engine_(engine), log_(log), options_(options), effects_(effects) {}

    /// The process exit code: 0, or 1 when no window could be opened (one line on stderr).
    int run();

    /// Runs each frame through `driver` (the autoplay bot): it is given the frame to run and
    /// returns false when it has nothing left to do, which ends the loop.
    using Driver = std::function<bool(const std::function<void()>& frame)>;
    void setDriver(Driver driver) { driver_ = std::move(driver); }
    /// Called once, after the first frame has been drawn and shown.
    void onFirstFrame(std::function<void()> f) { firstFrame_ = std::move(f); }
    /// Sound starts once the window is open.
    void setAudio(SdlAudio* audio) { audio_ = audio; }
    /// Writes the next frame drawn to `path` as PNG.
    void requestScreenshot(std::string path) { shotPath_ = std::move(path); }

  private:
    Engine& engine_;
    EngineLog& log_;
    const Options& options_;
    EffectsRelay* effects_;
    SdlAudio* audio_ = nullptr;
    Driver driver_;
    std::string shotPath_;
    std::function<void()> firstFrame_;
};

}  // namespace ch
