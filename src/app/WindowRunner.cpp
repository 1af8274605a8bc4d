#include "app/WindowRunner.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/Engine.h"
#include "engine/audio/SdlAudio.h"
#include "engine/render/EffectsRelay.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/FpsOverlay.h"
#include "engine/window/FrameClock.h"
#include "engine/window/SdlWindow.h"
#include "engine/window/SwapPacer.h"

namespace ch {

namespace {
using Clock = std::chrono::steady_clock;

double secondsNow() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

int WindowRunner::run() {
    WindowConfig config;
    config.width = options_.width;
    config.height = options_.height;
    config.mouseTouch = options_.mouseTouch;
    std::string error;
    std::unique_ptr<SdlWindow> window = SdlWindow::open(config, error);
    if (!window) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 1;
    }
    GlRenderer renderer(engine_.renderSettings(), log_, error);
    if (!renderer.ok()) {
        std::fprintf(stderr, "columnhop: %s\n", error.c_str());
        return 1;
    }
    engine_.setPresenter(&renderer);
    if (audio_ != nullptr) {
        audio_->start();
    }
    if (effects_ != nullptr) {
        effects_->setTarget(&renderer);
    }
    FpsOverlay fps;
    if (options_.showFps) {
        engine_.addOverlay(fps);
    }

    FrameClock clock;
    SwapPacer pacer;
    long frames = 0;
    int exitCode = 0;
    bool quit = false;
    bool held = false;
    while (!quit) {
        for (const WindowEvent& e : window->poll(clock.holding() ? 0.25 : 0.0)) {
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
                case WindowEvent::Kind::Text:
                    if (!clock.holding()) {
                        engine_.ui().textInput(e.text);
                    }
                    break;
                case WindowEvent::Kind::Backspace:
                    if (!clock.holding()) {
                        engine_.ui().key(UiSystem::Key::Backspace);
                    }
                    break;
                case WindowEvent::Kind::Enter:
                    if (!clock.holding()) {
                        engine_.ui().key(UiSystem::Key::Enter);
                    }
                    break;
                case WindowEvent::Kind::Escape:
                    // The back button goes back from what is open, the screen or the run; it
                    // never ends the game by itself (the main menu asks first). A held game
                    // hears no keys.
                    if (!clock.holding()) {
                        engine_.back();
                    }
                    break;
                case WindowEvent::Kind::Minimized:
                    clock.setMinimized(true);
                    break;
                case WindowEvent::Kind::Restored:
                    clock.setMinimized(false);
                    break;
                case WindowEvent::Kind::FocusLost:
                    clock.setFocused(false);
                    break;
                case WindowEvent::Kind::FocusGained:
                    clock.setFocused(true);
                    break;
            }
        }
        if (quit || engine_.quitRequested()) {
            break;
        }
        if (clock.holding() != held) {
            held = clock.holding();
            // A run pauses while the window is away, and counts 3-2-1 once it is back.
            if (held) {
                engine_.holdBegan();
            } else {
                engine_.holdEnded();
            }
            if (audio_ != nullptr) {
                audio_->setHeld(held);
            }
        }
        if (clock.holding()) {
            continue;
        }
        const int vsync = options_.fixedStep ? 0 : engine_.renderSettings().vSyncCount();
        if (vsync != pacer.count()) {
            const bool driverWaits = window->setSwapInterval(vsync);
            if (options_.fixedStep) {
                pacer.unlimited();
            } else {
                pacer.configure(vsync, driverWaits, window->refreshRate());
            }
        }
        int dw = 0, dh = 0;
        window->drawableSize(dw, dh);
        renderer.setDrawableSize(dw, dh);

        // --fixed-step advances every drawn frame by exactly 1/60 s of real time, however long
        // it took: a bot's session then plays the same whatever the machine.
        const double now = secondsNow();
        const float realSeconds = clock.beginFrame(now);
        const auto frame = [&] { engine_.frame(options_.fixedStep ? 1.0f / 60.0f : realSeconds); };
        bool more = true;
        if (driver_) {
            more = driver_(frame);
        } else {
            frame();
        }
        ++frames;
        // The settings screen tells the player when the device gives fewer samples than asked.
        RenderSettings& render = engine_.renderSettings();
        render.setMsaaSamplesGiven(render.msaaSamples() > 0 ? renderer.sceneSamples() : 0);
        window->setTextInput(engine_.ui().focused() != nullptr);
        const bool last = !more || (options_.frames && frames >= *options_.frames);
        if (last && !options_.screenshotPath.empty()) {
            if (!writeScreenshot(options_.screenshotPath, dw, dh, error)) {
                std::fprintf(stderr, "columnhop: %s\n", error.c_str());
                exitCode = 1;
            }
        }
        if (!shotPath_.empty()) {
            if (!writeScreenshot(shotPath_, dw, dh, error)) {
                std::fprintf(stderr, "columnhop: %s\n", error.c_str());
                exitCode = 1;
            }
            shotPath_.clear();
        }
        window->swap();
        if (const double sleep = pacer.afterSwap(secondsNow()); sleep > 0.0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
        }
        if (firstFrame_) {
            firstFrame_();
            firstFrame_ = nullptr;
        }
        if (last || engine_.quitRequested()) {
            break;
        }
    }
    window->setTextInput(false);
    if (options_.showFps) {
        engine_.removeOverlay(fps);
    }
    if (effects_ != nullptr) {
        effects_->setTarget(nullptr);
    }
    engine_.setPresenter(nullptr);
    return exitCode;
}

}  // namespace ch
