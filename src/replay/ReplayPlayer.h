#pragma once

#include <cstdint>
#include <string>

#include "engine/SimulationTap.h"
#include "replay/RunReplay.h"

namespace ch {

class Engine;
class ReplayedAds;

/// Plays a replay on an engine made for it (ReplayEngine): hands the engine each recorded
/// frame's inputs and then the frame, while the engine's ads deliver the recorded outcomes, and
/// notes how the run ended. It is the engine's tap while it plays (it hears the run scene end).
class ReplayPlayer final : public SimulationTap {
  public:
    /// How the replayed run ended: when its scene ended (just before the scene was torn down),
    /// or after its last frame.
    struct Ending {
        float score = 0.0f;
        bool lost = false;
        std::uint64_t stateHash = 0;
        /// Recorded frames played.
        std::size_t frames = 0;
        /// Game seconds of the frames that ran (held ones add none).
        double gameSeconds = 0.0;
        /// The frames' real seconds.
        double realSeconds = 0.0;
    };

    /// `engine`, `replay` and `ads` (the engine's ad service) must outlive the player.
    ReplayPlayer(Engine& engine, const RunReplay& replay, ReplayedAds& ads);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    /// Puts the engine where the recorded run started (generator, clock, fingers) and builds the
    /// run scene.
    void begin();
    /// Plays the next recorded frame; false, playing nothing, once the run has ended.
    bool step();
    /// Plays every frame left.
    void playToEnd();
    bool finished() const { return finished_; }
    /// Valid once finished().
    const Ending& ending() const { return ending_; }
    /// Recorded frames played so far.
    std::size_t framesPlayed() const { return frame_; }
    /// Why the replay does not fit the game it plays in (a press of a button the scene lacks, an
    /// ad event no service could have raised), or "".
    std::string unfit() const;

    // SimulationTap
    void sceneEnding(int index) override;

  private:
    void applyInput(const ReplayInput& input);
    void finish();

    Engine& engine_;
    const RunReplay& replay_;
    ReplayedAds& ads_;
    std::size_t frame_ = 0;
    std::size_t input_ = 0;
    bool finished_ = false;
    bool started_ = false;
    Ending ending_;
    std::string unfit_;
};

}  // namespace ch
