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
    bool seeded = false;  ///< the seed came from --seed

    /// Nobody is in front of it: no devices are touched, rewarded videos end by themselves.
    bool unattended() const { return mode != RunMode::Window; }
    /// Whether a run asks the score server for its ticket (and plays the ticket's course). A
    /// seeded session that nobody plays (headless, a scenario, the bot at the controls in a
    /// window) plays the courses its seed lays instead: a ticket's course is the server's, and
    /// whether its reply comes before the run begins is a matter of a thread's timing.
    bool takesTickets() const { return !(seeded && (unattended() || bot)); }
};

/// The session of `options`; without --seed the seed comes from the clock.
Session sessionOf(const Options& options);

}  // namespace ch
