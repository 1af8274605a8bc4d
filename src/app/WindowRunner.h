#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/ui/FpsOverlay.h"
#include "engine/window/FrameClock.h"
#include "engine/window/FrameSmoother.h"
#include "engine/window/SwapPacer.h"

namespace ch {

class Engine;
class EngineLog;
class EffectsRelay;
class GlRenderer;
class SdlAudio;
class SdlWindow;
struct WindowEvent;

/// The real-time mode: opens the window, draws with the OpenGL renderer and runs the engine's
/// frames at the display's pace until the game quits, the window closes or --frames N frames
/// have run. ESC is the back key (Engine::back). While the window is minimized or unfocused the
/// game is held and costs nothing (a run pauses, and counts 3-2-1 when it comes back). The
/// frames come from the platform's frame loop (FrameLoop.h):
/// the desktop's own loop, or the browser's animation frames.
class WindowRunner {
  public:
    WindowRunner(Engine& engine, EngineLog& log, const Options& options, EffectsRelay* effects);
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    /// Opens the window and runs frames until the end; then calls `finished` with the exit
    /// code: 0, or 1 when no window could be opened or a screenshot failed (one line on
    /// stderr). On the desktop `finished` has run when this returns; in the browser this
    /// returns at once and the runner must live until `finished`.
    void run(std::function<void(int exitCode)> finished);

    /// Opens the window and its OpenGL context, the part of opening that needs no engine (most
    /// of it the driver loading), so that the app can do it while the assets are read or made;
    /// nullptr, with `error` set to one line, when it cannot.
    static std::unique_ptr<SdlWindow> openWindow(const Options& options, std::string& error);
    /// What openWindow() gave, window or error, for run() to use instead of opening a window.
    void adoptWindow(std::unique_ptr<SdlWindow> window, std::string error);

    /// Runs each frame through `driver` (the autoplay bot): it is given the frame to run and
    /// returns false when it has nothing left to do, which ends the loop.
    using Driver = std::function<bool(const std::function<void()>& frame)>;
    void setDriver(Driver driver) { driver_ = std::move(driver); }
    /// Called once, after the first frame has been drawn and shown.
    void onFirstFrame(std::function<void()> f) { firstFrame_ = std::move(f); }
    /// The folder of the glyph cache (GlyphCache); none unless set.
    void setCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
    /// Sound starts once the first frame is on the screen (opening the device takes a page
    /// tens of milliseconds, and nothing sounds before).
    void setAudio(SdlAudio* audio) { audio_ = audio; }
    /// Hands the renderer fuller cuts of its fonts (GlRenderer::openFullerFonts); nothing
    /// before the window is open.
    void openFullerFonts(const std::string& directory);
    /// Writes the next frame drawn to `path` as PNG.
    void requestScreenshot(std::string path) { shotPath_ = std::move(path); }

  private:
    bool open();
    /// One pass of the loop: events, then a frame unless the game is held; false at the end.
    bool frame();
    /// The window's events since the last pass, handed to the engine; true when the window
    /// was asked to close.
    bool takeEvents();
    void takeKey(const WindowEvent& e);
    /// Tells the engine and the sound when the window starts or stops holding the game.
    void followHold();
    /// Follows the vertical sync in force, or none with --fixed-step.
    void followSwapInterval();
    /// The engine's frame, through the driver when there is one; false when the driver is done.
    bool runEngineFrame();
    /// The screenshot of the last frame and the one asked for, if any; a failure sets the exit
    /// code.
    void writeScreenshots(bool last, int width, int height);
    void close();

    Engine& engine_;
    EngineLog& log_;
    const Options& options_;
    EffectsRelay* effects_;
    SdlAudio* audio_ = nullptr;
    Driver driver_;
    std::string shotPath_;
    std::function<void()> firstFrame_;
    std::unique_ptr<SdlWindow> window_;
    std::string windowError_;  // why the adopted window could not be opened
    std::filesystem::path cacheFolder_;
    std::unique_ptr<GlRenderer> renderer_;
    FpsOverlay fps_;
    FrameClock clock_;
    FrameSmoother smoother_;
    SwapPacer pacer_;
    long frames_ = 0;
    bool held_ = false;
    int exitCode_ = 0;
};

}  // namespace ch
