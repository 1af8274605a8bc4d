#pragma once

#include <cstdint>
#include <optional>

#include "game/run/RunPhase.h"

namespace ch {

class Button;
class Player;

/// What may be known of a run from outside it, for the bot and the scenario runner: the phase,
/// the counts and where the next hop comes down. Only reads; everything that changes the run
/// goes through the ball controller's own methods or the buttons a player presses. Valid while
/// its controller lives (a frame, for a driver that looks again every frame).
class RunView {
  public:
    explicit RunView(const Player& player) : player_(&player) {}

    RunPhase phase() const;
    /// The phase told by the ball controller's flags: the start sequence's fade-in, the offer,
    /// and the info menu with the closing fade.
    bool starting() const { return waitsForTap(phase()); }
    bool losed() const { return phase() == RunPhase::Offered; }
    bool infoSchema() const { return phase() == RunPhase::Lost || phase() == RunPhase::Over; }
    float takeScore() const;
    std::int32_t takeMoney() const;
    float lastTimeScale() const;
    /// z of the target marker the next hop aims at, when the scene has one.
    std::optional<float> target() const;
    /// Where the jetpack flight under way comes down, if one is.
    std::optional<float> flightEnd() const;
    /// Where the ball comes down next: a jetpack flight's end, else the target marker.
    std::optional<float> nextLanding() const;
    /// The start panel is fully shown: a tap now starts the run.
    bool startPanelShown() const;
    /// The offer's skip button, to tell whether it can be pressed yet.
    const Button* skipButton() const;

  private:
    const Player* player_;
};

}  // namespace ch
