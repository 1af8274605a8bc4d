#pragma once

#include <cstdint>

#include "app/Options.h"

namespace ch {

/// How this session runs, decided once from the command line.
enum class RunMode {
    Window,    ///< real time, drawn, with sound and input
    Headless,  ///< no window, GL or sound; frames of 1/60 s (or varied: FrameTimes) as fast
               ///< as the CPU goes
    Scenario,  ///< a script's commands and snapshots, headless
};

/// What a session is: its mode, whether the bot plays, and the one seed that both the engine
/// and the bot start from.
struct Session {
    RunMode mode = RunMode::Window;
    bool bot = false;
    std::uint64_t seed = 1;

    /// Nobody is in front of it: no devices are touched, rewarded videos end by themselves.
    bool unattended() const { return mode != RunMode::Window; }
};

/// The session of `options`; without --seed the seed comes from the clock.
Session sessionOf(const Options& options);

}  // namespace ch
