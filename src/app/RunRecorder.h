#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/SimulationTap.h"
#include "platform/protocol/RunTicket.h"
#include "replay/RunOutcome.h"
#include "replay/RunReplay.h"

namespace ch {

class Engine;
class RecordedAds;

/// Records every run the engine plays, at the simulation's input boundary: what the run scene
/// started from (ReplayStart), then every frame's seconds with the inputs handed over before it
/// and the ad events delivered during it, until the run scene ends (through any resume). It is
/// the engine's tap (SimulationTap) and the listener of the game's ads (RecordedAds). A run that
/// ends above the best score it started with leaves its replay in the store ("BestRunReplay").
class RunRecorder final : public SimulationTap {
  public:
    /// A run whose scene has ended: its replay, how it ended and its state hash then.
    struct Finished {
        const RunReplay& replay;
        RunOutcome outcome;
        std::uint64_t stateHash = 0;
        /// The best score stored when the run started.
        float bestBefore = 0.0f;
    };

    /// Becomes `engine`'s tap and `ads`' listener (either may be null: no ads recorded).
    RunRecorder(Engine& engine, RecordedAds* ads);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    /// Asked as each run scene starts, before its course is laid: the run's ticket, whose seed
    /// the course then starts from, or nothing (the course goes on from the engine's generator).
    std::function<std::optional<protocol::RunTicket>()> nextTicket;
    /// The ticket the run being recorded started from.
    const std::optional<protocol::RunTicket>& ticket() const { return ticket_; }

    /// A run is being recorded (the run scene is loaded and its replay could be kept).
    bool recording() const { return recording_; }
    /// The replay of the run being recorded, up to the frame running now, or nothing.
    const RunReplay* current() const { return recording_ ? &replay_ : nullptr; }
    /// The same as a file (ReplayCodec); empty, with `error` set, when there is none or it
    /// cannot be one (too long a run, a start the format cannot hold).
    std::vector<std::uint8_t> currentFile(std::string& error) const;

    /// Hears every finished run, in the engine's frame where the run scene ends (the scene and
    /// its objects still there).
    std::function<void(const Finished&)> onRunFinished;

    // SimulationTap
    void frame(float realSeconds) override;
    void pointer(const PointerEvent& event) override;
    void back() override;
    void hold(bool began) override;
    void text(std::string_view utf8) override;
    void key(bool enter) override;
    void press(const Button& button) override;
    void choose(const Dropdown& dropdown, int index) override;
    void slide(const Slider& slider, float value) override;
    void type(const TextEntry& entry, std::string_view utf8) override;
    void sceneBuilding(int index) override;
    void sceneEnding(int index) override;

  private:
    void begin();
    void input(ReplayInput in);
    void adEvent(std::uint32_t ad, ReplayOutcome::AdEvent event);
    void stop(std::string why);

    Engine& engine_;
    RecordedAds* ads_;
    std::optional<protocol::RunTicket> ticket_;
    RunReplay replay_;
    bool recording_ = false;
    std::uint32_t pendingInputs_ = 0;  // inputs of the frame to come
    std::uint32_t adsMade_ = 0;        // ads of this run so far
    float bestBefore_ = 0.0f;
    std::string broken_;  // why this run cannot be a replay, or ""
};

}  // namespace ch
