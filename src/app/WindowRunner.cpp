#include "app/WindowRunner.h"

#include <chrono>
#include <cstdio>

#include "app/FrameLoop.h"
#include "engine/Engine.h"
#include "engine/audio/SdlAudio.h"
#include "engine/render/EffectsRelay.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/UiTree.h"
#include "engine/window/SdlWindow.h"
#include "platform/TextEntry.h"

namespace ch {

namespace {
using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is changed; only differences between its
// readings mean anything.
double secondsNow() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

// `options` is kept by reference, so it must outlive the runner; `effects` may be null.
WindowRunner::WindowRunner(Engine& engine, EngineLog& log, const Options& options,
                           EffectsRelay* effects)
    : engine_(engine), log_(log), options_(options), effects_(effects) {}

// Defined here because the header only forward-declares SdlWindow and GlRenderer, and the
// unique_ptr members need the complete types to delete them.
WindowRunner::~WindowRunner() = default;

void WindowRunner::run(std::function<void(int exitCode)> finished) {
    if (!open()) {
        // No close() on this path: a failed open() has already released whatever it made.
        finished(1);
        return;
    }
    runFrameLoop([this] { return frame(); },
                 [this, finished = std::move(finished)] {
                     close();
                     finished(exitCode_);
                 });
}

std::unique_ptr<SdlWindow> WindowRunner::openWindow(const Options& options, std::string& error) {
    WindowConfig config;
    config.width = options.width;
    config.height = options.height;
    config.mouseTouch = options.mouseTouch;
    return SdlWindow::open(config, error);
}

void WindowRunner::adoptWindow(std::unique_ptr<SdlWindow> window, std::string error) {
    window_ = std::move(window);
    windowError_ = std::move(error);
}

void WindowRunner::openFullerFonts(const std::string& directory) {
    if (renderer_) {
        renderer_->openFullerFonts(directory);
    }
}

bool WindowRunner::open() {
    std::string error = windowError_;
    if (!window_ && error.empty()) {
        window_ = openWindow(options_, error);
    }
    if (!window_) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return false;
    }
    renderer_ = std::make_unique<GlRenderer>(engine_.renderSettings(), log_, error, cacheFolder_);
    if (!renderer_->ok()) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        renderer_.reset();
        window_.reset();
        return false;
    }
    engine_.setPresenter(renderer_.get());
    if (effects_ != nullptr) {
        effects_->setTarget(renderer_.get());
    }
    if (options_.showFps) {
        engine_.addOverlay(fps_);
    }
    return true;
}

bool WindowRunner::frame() {
    const bool quit = takeEvents();
    if ((quit && playerCanQuit()) || engine_.quitRequested()) {
        return false;
    }
    followHold();
    if (clock_.holding()) {
        return true;
    }
    if (audio_ != nullptr) {
        audio_->setMusicPaused(engine_.covered());
    }
    followSwapInterval();
    int dw = 0, dh = 0;
    window_->drawableSize(dw, dh);
    renderer_->setDrawableSize(dw, dh, window_->drawableSafeArea(dw));

    const bool more = runEngineFrame();
    ++frames_;
    // The settings screen tells the player when the device gives fewer samples than asked.
    RenderSettings& render = engine_.renderSettings();
    render.setMsaaSamplesGiven(render.msaaSamples() > 0 ? renderer_->sceneSamples() : 0);
    if (const TextEntry* entry = engine_.ui().focused()) {
        window_->setTextInput(true, entry->text(), ui::rectOf(*entry), entry->fontSize,
                              entry->characterLimit);
    } else {
        window_->setTextInput(false);
    }
    const bool last = !more || (options_.frames && frames_ >= *options_.frames);
    writeScreenshots(last, dw, dh);
    window_->swap();
    // The frame is on the screen once swapped; the pacer's wait is for the next one.
    if (frames_ == 1) {
        firstFrameShown();
        afterFrameShown([this] {
            if (audio_ != nullptr) {
                audio_->start();
                audio_->setHeld(held_);
            }
        });
    }
    if (firstFrame_) {
        firstFrame_();
        firstFrame_ = nullptr;
    }
    paceFrame(pacer_.afterSwap(secondsNow()));
    return !last && !engine_.quitRequested();
}

bool WindowRunner::takeEvents() {
    FrameClock& clock = clock_;
    bool quit = false;
    for (const WindowEvent& e : window_->poll(clock.holding() ? heldPollSeconds() : 0.0)) {
        switch (e.kind) {
            case WindowEvent::Kind::Quit:
                quit = true;
                break;
            case WindowEvent::Kind::Pointer:
                // A held game hears nothing, except that fingers it knew are gone.
                if (!clock.holding() || e.pointer.kind == PointerEvent::Kind::Cancel) {
                    engine_.pushPointer(e.pointer);
                }
                break;
            case WindowEvent::Kind::Minimized:
            case WindowEvent::Kind::Restored:
                clock.setMinimized(e.kind == WindowEvent::Kind::Minimized);
                break;
            case WindowEvent::Kind::FocusLost:
            case WindowEvent::Kind::FocusGained:
                clock.setFocused(e.kind == WindowEvent::Kind::FocusGained);
                break;
            default:
                // A held game hears no keys.
                if (!clock.holding()) {
                    takeKey(e);
                }
                break;
        }
    }
    return quit;
}

void WindowRunner::takeKey(const WindowEvent& e) {
    switch (e.kind) {
        case WindowEvent::Kind::Text:
            engine_.ui().textInput(e.text);
            break;
        case WindowEvent::Kind::Backspace:
            engine_.ui().key(UiSystem::Key::Backspace);
            break;
        case WindowEvent::Kind::Enter:
            engine_.ui().key(UiSystem::Key::Enter);
            break;
        case WindowEvent::Kind::Escape:
            // The back button goes back from what is open, the screen or the run; it never
            // ends the game by itself (the main menu asks first).
            engine_.back();
            break;
        default:
            break;
    }
}

void WindowRunner::followHold() {
    // A hold over by the time its events were read still paused the game, and counts it back
    // in: a hold begins here and ends in the next frame.
    const bool away = clock_.takeAway() || clock_.holding();
    if (away == held_) {
        return;
    }
    held_ = away;
    // A run pauses while the window is away, and counts 3-2-1 once it is back.
    if (held_) {
        engine_.holdBegan();
    } else {
        engine_.holdEnded();
    }
    if (audio_ != nullptr) {
        audio_->setHeld(held_);
    }
}

void WindowRunner::followSwapInterval() {
    const int vsync = options_.fixedStep ? 0 : engine_.renderSettings().vSyncCount();
    if (vsync == pacer_.count()) {
        return;
    }
    const bool driverWaits = window_->setSwapInterval(vsync);
    if (options_.fixedStep) {
        pacer_.unlimited();
    } else {
        pacer_.configure(vsync, driverWaits, window_->refreshRate());
    }
}

bool WindowRunner::runEngineFrame() {
    // --fixed-step advances every drawn frame by exactly 1/60 s of real time, however long
    // it took: a bot's session then plays the same whatever the machine.
    // Steady seconds while the frames keep the display's pace: the same game, and a replay of
    // the run that repeats one value (FrameSmoother).
    const float realSeconds = smoother_.next(clock_.beginFrame(secondsNow()));
    const auto frame = [&] { engine_.frame(options_.fixedStep ? 1.0f / 60.0f : realSeconds); };
    if (driver_) {
        return driver_(frame);
    }
    frame();
    return true;
}

void WindowRunner::writeScreenshots(bool last, int width, int height) {
    std::string error;
    if (last && !options_.screenshotPath.empty() &&
        !writeScreenshot(options_.screenshotPath, width, height, error)) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        exitCode_ = 1;
    }
    if (!shotPath_.empty()) {
        if (!writeScreenshot(shotPath_, width, height, error)) {
            std::fprintf(stderr, "columnhop: %s\n", error.c_str());
            exitCode_ = 1;
        }
        shotPath_.clear();
    }
}

// Needs a successful open(), as the window is used unchecked. The overlay, effects target and
// presenter are withdrawn first, so that neither engine nor relay keeps a pointer to a destroyed
// renderer; the window goes last.
void WindowRunner::close() {
    window_->setTextInput(false);
    if (options_.showFps) {
        engine_.removeOverlay(fps_);
    }
    if (effects_ != nullptr) {
        effects_->setTarget(nullptr);
    }
    engine_.setPresenter(nullptr);
    renderer_.reset();
    window_.reset();
}

}  // namespace ch
