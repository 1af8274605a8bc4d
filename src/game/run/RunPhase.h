#pragma once

#include <string_view>

namespace ch {

/// Where a run stands. The ball controller `Player` alone moves it on, through its own methods;
/// everything else (the ad driver, the buttons, the bot) asks it to.
///
///   Waiting -> Starting -> Running <-> Flying
///   Running/Flying -> Offered -> Lost -> Over -> (the next scene)
///   Offered/Lost/Over -> Resumed (a second chance) -> Starting
enum class RunPhase {
    Waiting,   ///< the cover fades out, the start panel fades in; a tap once it is shown starts
    Starting,  ///< the 20 frames after the tap: the start panel goes, the in-run display comes
    Running,   ///< hops, score, the speed ramp and the power-ups
    Flying,    ///< running, on a jetpack flight
    Offered,   ///< lost; the second chance is offered while the ring runs down
    Lost,      ///< the offer is over; the final card shows
    Over,      ///< the final card and the closing fade toward the next scene
    Resumed,   ///< a second chance: back at the marker, waiting for the tap again
};

/// The phase's name as snapshots print it ("waiting", "running", ...).
constexpr std::string_view runPhaseName(RunPhase phase) {
    switch (phase) {
        case RunPhase::Waiting:
            return "waiting";
        case RunPhase::Starting:
            return "starting";
        case RunPhase::Running:
            return "running";
        case RunPhase::Flying:
            return "flying";
        case RunPhase::Offered:
            return "offered";
        case RunPhase::Lost:
            return "lost";
        case RunPhase::Over:
            return "over";
        case RunPhase::Resumed:
            return "resumed";
    }
    return "?";
}

/// The phases in which a tap on the shown start panel starts the run.
constexpr bool waitsForTap(RunPhase phase) {
    return phase == RunPhase::Waiting || phase == RunPhase::Resumed;
}

/// The phases of a lost run, from the loss until a second chance: contacts change nothing.
constexpr bool isLost(RunPhase phase) {
    return phase == RunPhase::Offered || phase == RunPhase::Lost || phase == RunPhase::Over;
}

}  // namespace ch
