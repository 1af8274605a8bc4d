#include "app/FrameLoop.h"

#include <emscripten/emscripten.h>

#include <memory>

namespace ch {

namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<void()> done;
};

void oneFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (!loop->frame()) {
        emscripten_cancel_main_loop();
        const std::unique_ptr<Loop> finished(loop);
        finished->done();
    }
}
}  // namespace

void runFrameLoop(std::function<bool()> frame, std::function<void()> done) {
    // The loop lives until its last frame; the browser calls it once per animation frame, at
    // the display's rate. The caller returns to the browser at once (no simulated infinite
    // loop), so whatever it owns must outlive this call: the page's main keeps it.
    Loop* loop = std::make_unique<Loop>(Loop{std::move(frame), std::move(done)}).release();
    emscripten_set_main_loop_arg(&oneFrame, loop, 0, false);
}

// The browser calls no frames while the page is hidden, and a frame must never wait.
double heldPollSeconds() {
    return 0.0;
}

// The animation frames pace the page.
void paceFrame(double) {}

bool playerCanQuit() {
    return false;
}

void afterFrameShown(std::function<void()> job) {
    // A task of its own after this animation frame: the browser shows the frame first.
    emscripten_async_call(
        [](void* arg) {
            const std::unique_ptr<std::function<void()>> held(
                static_cast<std::function<void()>*>(arg));
            (*held)();
        },
        std::make_unique<std::function<void()>>(std::move(job)).release(), 0);
}

void firstFrameShown() {
    EM_ASM({
        if (Module.onFirstFrame)
            Module.onFirstFrame();
    });
}

}  // namespace ch
