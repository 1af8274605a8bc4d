#pragma once

#include <cstdint>
#include <optional>

namespace ch {

/// How a rewarded video ends when nobody presses anything (headless runs, scenarios, tests).
enum class AdOutcome {
    Watch,  ///< played to the end: reward, then closed
    Close,  ///< closed early: closed only
    Fail,   ///< no video: every request fails to load
};

/// Settings of the local rewarded-video stand-in. Times are real seconds, counted in the frames
/// the engine reports to it (a fixed 1/60 s per frame when headless), so runs repeat exactly.
struct LocalAdSettings {
    /// From a request to its answer (loaded or failed to load). 0 answers in the next frame.
    float loadSeconds = 1.5f;
    /// Share of requests that get an ad, 0 to 1; the others fail with "No fill".
    float fillRate = 1.0f;
    /// Length of a video.
    float videoSeconds = 5.0f;
    /// With an outcome, videos end by themselves that way; without one (a window) the player
    /// presses the close control or waits for the end.
    std::optional<AdOutcome> automatic;
    /// When an automatic Close closes the video (at most half its length).
    float earlyCloseSeconds = 1.0f;
    /// Seeds the fill-rate draws.
    std::uint64_t seed = 1;
};

}  // namespace ch
