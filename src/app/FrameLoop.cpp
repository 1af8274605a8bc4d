#include "app/FrameLoop.h"

#include <chrono>
#include <thread>

namespace ch {

void runFrameLoop(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    done();
}

// A held game waits for events a quarter of a second at a time, so it costs no CPU.
double heldPollSeconds() {
    return 0.25;
}

void paceFrame(double seconds) {
    if (seconds > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

bool playerCanQuit() {
    return true;
}

void firstFrameShown() {}

void afterFrameShown(std::function<void()> job) {
    job();
}

}  // namespace ch
