#pragma once
// Frames of a headless engine against the real clock, for tests whose other side (a server on a
// loopback port) answers in its own time.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/Engine.h"

namespace ch::test {

/// Runs headless frames of 1/60 s, a millisecond apart, until `done` holds; false once ten real
/// seconds have passed without it (a stuck exchange).
inline bool framesUntil(Engine& engine, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        engine.frame(1.0f / 60.0f);
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace ch::test
