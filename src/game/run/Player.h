#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/progression/StoreKeys.h"
#include "game/run/EndOfRunPanels.h"
#include "game/run/PowerUpBar.h"
#include "platform/Assets.h"
#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/PanelGroup.h"
#include "platform/ParticleEffect.h"
#include "platform/RigidBody.h"
#include "platform/SceneId.h"
#include "platform/Slider.h"
#include "platform/SoundSource.h"

namespace ch {

class RotatingMil;

/// The ball controller and the spine of a run: dresses the run scene from the store, runs the
/// start sequence, launches every hop toward the target marker, keeps the run's score and
/// crystals, speeds the game up, picks up power-ups and drives the end of the run. The scene and
/// the rewarded-ad driver work through its fields; the course is laid by `CreatePlatform`, the
/// hop's arc is `launchVelocity`, and the power-up bar and the end-of-run panels are helpers
/// it owns.
class Player : public Behaviour {
  public:
    SoundSource* tokenPickup = nullptr;      ///< played at a token pickup
    SoundSource* fallingGround = nullptr;    ///< played at the start of every hop
    SoundSource* crystalTick = nullptr;      ///< played for the crystals of every landing
    SoundSource* loseSound = nullptr;        ///< played at the loss
    float surat = 0.0f;                      ///< not used by any step
    SceneObject* hedef = nullptr;            ///< the target marker each hop aims at
    RigidBody* rb = nullptr;                 ///< the ball's body, taken at creation
    SceneObject* losePanelLoc = nullptr;     ///< parking place of the end-of-run panels
    ParticleEffect* partic = nullptr;        ///< burst at a pickup and at the loss
    ParticleEffect* particGround = nullptr;  ///< landing effect
    PanelGroup* fadePanel = nullptr;
    PanelGroup* topPanel = nullptr;  ///< not used by any step
    SceneObject* camRot = nullptr;   ///< the camera rig; follows the ball
    PanelGroup* startPanel = nullptr;
    PanelGroup* mainPanel = nullptr;
    SceneObject* startPanelGUI = nullptr;
    SceneObject* mainPanelGUI = nullptr;
    SceneObject* losePanelGUI = nullptr;
    SceneObject* hidePoint = nullptr;   ///< off-screen place panels slide to
    SceneObject* defaultPos = nullptr;  ///< on-screen place panels slide to
    Image* radialChamber = nullptr;     ///< the ring counting down the watch-ad offer
    SceneObject* watchAdMenu = nullptr;
    SceneObject* infoMenu = nullptr;
    SceneObject* slot1 = nullptr;
    SceneObject* slot2 = nullptr;
    SceneObject* realJetpack = nullptr;

  private:
    std::int32_t hedefmesafe = 255;  ///< marker z at which the course is extended next
    bool x2SpeedActive = false;

  public:
    Slider* sldr = nullptr;  ///< the power-up countdown bar
    SceneObject* destroySlider = nullptr;
    SceneObject* doublejumpIcon = nullptr;
    SceneObject* x2speedIcon = nullptr;
    float takeScore = 0.0f;      ///< the run's score (whole numbers)
    std::int32_t takeMoney = 0;  ///< crystals earned in this run

  private:
    std::int32_t scoreAmount = 1;  ///< points per score tick
    std::int32_t moneyAmount = 1;  ///< crystals per landing

  public:
    Label* moneyTxt = nullptr;
    Label* scoreTxt = nullptr;

  private:
    bool gamespeedbaslat = false;

  public:
    bool starting = true;

  private:
    bool basladimi = false;

  public:
    std::int32_t ballAngle = 70;   ///< launch elevation, degrees
    std::int32_t mesafeArtis = 5;  ///< marker step per landing, world units

  private:
    bool jetpackActivated = false;
    [[maybe_unused]] bool inis = false;  ///< not used by any step

  public:
    std::int32_t x2SpeedTime = 0;     ///< seconds of the last x2 speed power-up
    std::int32_t doubleJumpTime = 0;  ///< seconds of the last double jump
    std::int32_t jetpackTime = 0;     ///< not used by any step
    Label* nameNScore = nullptr;

  private:
    bool stopTime = false;  ///< raised at a jetpack pickup; nothing reads it
    bool fadeToMainMenu = false;

  public:
    bool infoSchema = false;

  private:
    [[maybe_unused]] bool smooth = false;  ///< not used by any step

  public:
    bool losed = false;
    float lastTimeScale = 1.4f;
    SceneObject* trails = nullptr;
    SceneObject* ball1 = nullptr;
    SceneObject* ball2 = nullptr;
    SceneObject* ball3 = nullptr;
    SceneObject* ball4 = nullptr;
    SceneObject* ball5 = nullptr;
    SceneObject* trail1 = nullptr;
    SceneObject* trail2 = nullptr;
    SceneObject* trail3 = nullptr;
    SceneObject* trailTr = nullptr;
    SceneObject* trailUS = nullptr;
    SceneObject* trailRussia = nullptr;
    SceneObject* trailChina = nullptr;
    SceneObject* trailIndia = nullptr;
    SceneObject* trailItaly = nullptr;
    SceneObject* trail5 = nullptr;
    Label* loseScoreText = nullptr;
    Label* loseTakedCrystal = nullptr;
    const SkyMaterial* skybox1 = nullptr;
    const SkyMaterial* skybox2 = nullptr;
    const SkyMaterial* skybox3 = nullptr;
    Button* skipButton = nullptr;
    bool takeMoneyLast = true;  ///< the run's crystals are not paid yet
    /// "NEW BEST" on the final card, shown when the run has beaten the best score it started
    /// with.
    SceneObject* newBestMark = nullptr;

  private:
    float hedefJetpack = 0.0f;  ///< z where the current jetpack flight ends

  public:
    void onCreate() override;
    void onFrame() override;
    void onAfterFrame() override;
    void onCollisionEnter(SceneObject& other) override;
    void onTriggerEnter(SceneObject& other) override;

    /// Launches one hop toward `hedef` at the elevation `ballAngle`: sets the body's velocity
    /// once, gravity does the rest. Where no arc at that elevation reaches the target (it stands
    /// far above the ball, or the ball right on it) the body is left as it is.
    void JumpTowardPoint();
    /// The skip button: ends the watch-ad offer.
    void skipFinal1();
    /// The final card's play-again button: the closing fade starts at once (or goes on, if it
    /// is already running) and ends in a new run instead of the main menu.
    void playAgain();
    /// Ends the way back to the main menu: a closing fade already running and the losePanelIE
    /// delay still counting. A second chance that resumes the run calls it.
    void cancelClosingFade();

    /// The run is lost: from the loss through the offer, the info menu and the closing fade,
    /// until a second chance resumes it. Contacts change nothing of a lost run.
    bool runLost() const { return losed || infoSchema || fadeToMainMenu; }
    /// Where the jetpack flight under way comes down (world z, over a platform), if one is.
    std::optional<float> jetpackFlightEnd() const;

    /// Every 25 game seconds, 0.1 more game time scale while it is below 4.
    Task GameSpeed();
    /// Every 0.5 game seconds, scoreAmount more points.
    Task gameMeter();
    /// One step of the power-up bar: 0.1 off it every tenth of a real second.
    Task x2SpeedCountdown();
    /// Holds the double jump's values, frame by frame, while the bar is not empty.
    Task DoubleJumpToken();
    /// A timed jetpack; nothing in the game starts it.
    Task JetpackToken();
    /// Three game seconds, then the closing fade toward the menu.
    Task losePanelIE();

  private:
    void land(SceneObject& platform);
    void pay();
    void lose();
    /// The step every pickup shares; returns the power-up's stored level.
    std::int32_t pickUp(SceneObject& token, IntKey levelKey);
    void pickUpX2Speed(SceneObject& token);
    void pickUpDoubleJump(SceneObject& token);
    void pickUpJetpack(SceneObject& token);
    void jetpackFlightStep();
    std::string scoreText() const;
    RotatingMil* columnControl() const;

    std::int32_t paidMoney = 0;         ///< crystals of this run already paid into the balance
    bool closingFadeRequested = false;  ///< losePanelIE is waiting to start the closing fade
    /// A losePanelIE started under another ticket starts nothing.
    std::uint32_t closingFadeTicket = 0;
    /// Where the closing fade leads.
    SceneId afterClosingFade = SceneId::MainMenu;
    /// The best score stored when the run began, which "NEW BEST" is about.
    float bestBeforeRun = 0.0f;

    PowerUpBar bar_{{.bar = sldr,
                     .holder = destroySlider,
                     .x2SpeedIcon = x2speedIcon,
                     .doubleJumpIcon = doublejumpIcon,
                     .secondSlot = slot2}};
    EndOfRunPanels panels_{{.inRunDisplay = mainPanelGUI,
                            .losePanel = losePanelGUI,
                            .offerMenu = watchAdMenu,
                            .infoMenu = infoMenu,
                            .hidePoint = hidePoint,
                            .shownPoint = defaultPos,
                            .ring = radialChamber,
                            .skipButton = skipButton,
                            .cover = fadePanel,
                            .scoreLabel = loseScoreText,
                            .crystalLabel = loseTakedCrystal,
                            .newBestMark = newBestMark}};
};

}  // namespace ch
