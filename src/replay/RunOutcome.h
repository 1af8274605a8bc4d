#pragma once

namespace ch {

class Engine;

/// Where the run scene's run stands: its score and whether it is lost (from the loss through the
/// offer and the final card, until a second chance resumes it).
struct RunOutcome {
    bool inRun = false;  ///< the loaded scene holds a run
    float score = 0.0f;
    bool lost = false;

    /// The run of `engine`'s loaded scene (its ball controller, names::kBall).
    static RunOutcome of(Engine& engine);
};

}  // namespace ch
