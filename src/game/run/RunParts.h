#pragma once

#include <array>

#include "platform/Assets.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/PanelGroup.h"
#include "platform/ParticleEffect.h"
#include "platform/SceneObject.h"
#include "platform/Slider.h"
#include "platform/SoundSource.h"

namespace ch {

/// The run scene's parts that the ball controller works with, filled once by the scene that
/// builds the run and handed to `Player::setParts` before the scene starts. A part left empty
/// changes nothing of what it would show or play.
struct RunParts {
    // Sounds.
    SoundSource* tokenPickup = nullptr;    ///< played at a token pickup
    SoundSource* fallingGround = nullptr;  ///< played at the start of every hop
    SoundSource* crystalTick = nullptr;    ///< played for the crystals of every landing
    SoundSource* loseSound = nullptr;      ///< played at the loss

    // The world.
    SceneObject* hedef = nullptr;            ///< the target marker each hop aims at
    SceneObject* camRot = nullptr;           ///< the camera rig; follows the ball
    SceneObject* trails = nullptr;           ///< holder of the trails; follows the ball
    SceneObject* realJetpack = nullptr;      ///< shown on the ball during a jetpack flight
    SceneObject* respawnPlatform = nullptr;  ///< put under the ball when a run resumes
    ParticleEffect* partic = nullptr;        ///< burst at a pickup and at the loss
    ParticleEffect* particGround = nullptr;  ///< landing effect

    // What the store equips, by item number (balls[0] is ball 1, and so on).
    std::array<SceneObject*, 5> balls{};
    std::array<SceneObject*, 5> trailModels{};  ///< trails 1 to 5; trail 4 is a flag's
    std::array<SceneObject*, 6> flagTrails{};   ///< trail 4 in the countries 1 to 6
    std::array<const SkyMaterial*, 3> skies{};  ///< skies 0 to 2

    // The start sequence and the in-run display.
    PanelGroup* fadePanel = nullptr;  ///< the full-screen cover
    PanelGroup* startPanel = nullptr;
    SceneObject* startPanelGUI = nullptr;
    PanelGroup* mainPanel = nullptr;
    SceneObject* mainPanelGUI = nullptr;
    Label* nameNScore = nullptr;
    Label* scoreTxt = nullptr;
    Label* moneyTxt = nullptr;

    // The power-up bar.
    Slider* sldr = nullptr;  ///< the power-up countdown bar
    SceneObject* destroySlider = nullptr;
    SceneObject* x2speedIcon = nullptr;
    SceneObject* doublejumpIcon = nullptr;
    SceneObject* slot2 = nullptr;  ///< where the second icon to be shown goes

    // The end of the run.
    SceneObject* losePanelGUI = nullptr;
    SceneObject* watchAdMenu = nullptr;
    SceneObject* infoMenu = nullptr;
    SceneObject* losePanelLoc = nullptr;  ///< parking place of the end-of-run panels
    SceneObject* hidePoint = nullptr;     ///< off-screen place panels slide to
    SceneObject* defaultPos = nullptr;    ///< on-screen place panels slide to
    Image* radialChamber = nullptr;       ///< the ring counting down the watch-ad offer
    Button* skipButton = nullptr;
    Label* loseScoreText = nullptr;
    Label* loseTakedCrystal = nullptr;
    SceneObject* newBestMark = nullptr;  ///< "NEW BEST" on the final card
};

}  // namespace ch
