#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/progression/StoreKeys.h"
#include "game/run/EndOfRunPanels.h"
#include "game/run/PowerUpBar.h"
#include "game/run/RunParts.h"
#include "game/run/RunPhase.h"
#include "platform/Behaviour.h"
#include "platform/RigidBody.h"
#include "platform/SceneId.h"

namespace ch {

class CreatePlatform;
class RotatingMil;
class RunView;
class WhenStart;

/// The ball controller and the spine of a run: dresses the run scene from the store, runs the
/// start sequence, launches every hop toward the target marker, keeps the run's score and
/// crystals, speeds the game up, picks up power-ups and drives the end of the run. It alone
/// moves the run from phase to phase (`RunPhase`); the ad driver, the buttons and the bot ask it
/// to through its methods, and read it through `view()`. The course is laid by `CreatePlatform`,
/// the hop's arc is `launchVelocity`, and the power-up bar and the end-of-run panels are helpers
/// it owns.
///
/// Needs the column control on "PlatformRotator" and the course on "CreatePlatform"; without
/// either it logs one line at creation and switches itself off.
class Player : public Behaviour {
  public:
    // The run's figures. The scene may set the tuning before the run starts; the power-ups
    // change it as the run goes, and the run's counts only ever grow.
    float takeScore = 0.0f;           ///< the run's score (whole numbers)
    std::int32_t takeMoney = 0;       ///< crystals earned in this run
    std::int32_t ballAngle = 70;      ///< launch elevation, degrees
    std::int32_t mesafeArtis = 5;     ///< marker step per landing, world units
    float lastTimeScale = 1.4f;       ///< the time scale play (re)starts at; follows the ramp
    std::int32_t x2SpeedTime = 0;     ///< seconds of the last x2 speed power-up
    std::int32_t doubleJumpTime = 0;  ///< seconds of the last double jump
    bool takeMoneyLast = true;        ///< the run's crystals are not paid yet

    /// Hands over the scene's parts; once, before the scene starts.
    void setParts(const RunParts& parts);
    const RunParts& parts() const { return parts_; }
    /// The ball's body, taken at creation.
    RigidBody* rb() const { return rb_; }

    RunPhase phase() const;
    /// What the bot and the scenario runner may know of the run.
    RunView view() const;
    /// The start sequence's fade-in is running, before the tap (or again after a resume).
    bool starting() const { return waitsForTap(phase_); }
    /// The run is lost and the watch-ad offer stands.
    bool losed() const { return phase_ == RunPhase::Offered; }
    /// The offer is over: the info menu, and then the closing fade.
    bool infoSchema() const { return phase_ == RunPhase::Lost || phase_ == RunPhase::Over; }
    /// From the loss through the offer, the info menu and the closing fade, until a second
    /// chance resumes it. Contacts change nothing of a lost run.
    bool runLost() const { return isLost(phase_); }
    /// Where the jetpack flight under way comes down (world z, over a platform), if one is.
    std::optional<float> jetpackFlightEnd() const { return flightEnd_; }

    void onCreate() override;
    void onFrame() override;
    void onAfterFrame() override;
    void onCollisionEnter(SceneObject& other) override;
    void onTriggerEnter(SceneObject& other) override;

    /// Launches one hop toward `hedef` at the elevation `ballAngle`: sets the body's velocity
    /// once, gravity does the rest. Where no arc at that elevation reaches the target (it stands
    /// far above the ball, or the ball right on it) the body is left as it is.
    void JumpTowardPoint();
    /// The ball has entered the loss zone: the run is lost and the second chance is offered.
    /// A lost run is not lost again.
    void lose();
    /// The skip button: ends the watch-ad offer; the final card follows.
    void skipFinal1();
    /// The final card's play-again button: the closing fade starts at once (or goes on, if it
    /// is already running) and ends in a new run instead of the main menu. Only from the final
    /// card.
    void playAgain();
    /// A second chance for a lost run (a rewarded video watched to the end): the ball goes to
    /// the target marker, the marker a platform on, the respawn platform under the ball, the
    /// panels back to where a run starts and the time scale to `lastTimeScale`; the start panel
    /// waits for the tap again. A pending way back to the menu ends.
    void resumeAtMarker();
    /// The pause button and the back key: the pause screen, for a run not lost yet; on a lost
    /// run (its offer, its final card) nothing.
    void pauseRun();
    /// MENU on the pause screen: leaves the run for the main menu at once, its best stored and
    /// posted and its crystals paid as at a loss.
    void leaveRun();

    /// Every 25 game seconds, 0.1 more game time scale while it is below 4.
    Task GameSpeed();
    /// Every 0.5 game seconds, scoreAmount more points.
    Task gameMeter();
    /// One step of the power-up bar: 0.1 off it every tenth of a real second.
    Task x2SpeedCountdown();
    /// Holds the double jump's values, frame by frame, while the bar is not empty.
    Task DoubleJumpToken();
    /// Three game seconds, then the closing fade toward the menu.
    Task losePanelIE();

  private:
    void dressFromStore();
    void startSequenceFrame();
    void beginRun();
    void land(SceneObject& platform);
    void pay();
    /// Stores a beaten best score and posts it.
    void storeBest();
    /// Every change of phase goes through here: it also tells the engine whether the run is live.
    void setPhase(RunPhase phase);
    /// The step every pickup shares; returns the power-up's stored level.
    std::int32_t pickUp(SceneObject& token, IntKey levelKey);
    void pickUpX2Speed(SceneObject& token);
    void pickUpDoubleJump(SceneObject& token);
    void pickUpJetpack(SceneObject& token);
    void jetpackFlightStep();
    /// Ends the way back to the main menu: a closing fade already running and the losePanelIE
    /// delay still counting.
    void cancelClosingFade();
    std::string scoreText() const;

    RunParts parts_;
    PowerUpBar bar_;
    EndOfRunPanels panels_;
    RigidBody* rb_ = nullptr;
    RotatingMil* column_ = nullptr;
    CreatePlatform* generator_ = nullptr;
    WhenStart* board_ = nullptr;  ///< posts a beaten best; a run without one posts nothing

    RunPhase phase_ = RunPhase::Waiting;
    /// The z where the jetpack flight under way ends. A flight is its own state beside the
    /// phase: a pickup counts in every phase but the lost ones.
    std::optional<float> flightEnd_;
    std::int32_t hedefmesafe = 255;  ///< marker z at which the course is extended next
    bool x2SpeedActive = false;
    std::int32_t scoreAmount = 1;       ///< points per score tick
    std::int32_t moneyAmount = 1;       ///< crystals per landing
    std::int32_t paidMoney = 0;         ///< crystals of this run already paid into the balance
    bool closingFadeRequested = false;  ///< losePanelIE is waiting to start the closing fade
    /// A losePanelIE started under another ticket starts nothing.
    std::uint32_t closingFadeTicket = 0;
    /// Where the closing fade leads.
    SceneId afterClosingFade = SceneId::MainMenu;
    /// The best score stored when the run began, which "NEW BEST" is about.
    float bestBeforeRun = 0.0f;
};

}  // namespace ch
