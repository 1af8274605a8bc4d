#include "game/run/Player.h"

#include <cmath>

#include "game/course/CreatePlatform.h"
#include "game/course/PowerUpToken.h"
#include "game/leaderboard/WhenStart.h"
#include "game/progression/StoreKeys.h"
#include "game/run/LaunchVelocity.h"
#include "game/run/RotatingMil.h"
#include "platform/Game.h"
#include "platform/Input.h"
#include "platform/PhysicsSettings.h"
#include "platform/RenderSettings.h"
#include "platform/Scene.h"
#include "platform/SceneId.h"
#include "platform/Store.h"
#include "platform/Time.h"

namespace ch {

namespace {
// Opacity step per frame of the start sequence.
constexpr float kFadeStep = 0.05f;

// World units from one course extension's threshold to the next.
constexpr std::int32_t kExtensionEvery = 500;

// World units a jetpack flight carries the ball forward.
constexpr float kJetpackReach = 199.0f;

void setActive(SceneObject* o, bool active) {
    if (o != nullptr) {
        o->setActive(active);
    }
}

// The z of the course's platform nearest `z`: the course lays its platforms at whole multiples
// of its platform step.
float nearestPlatformZ(float z) {
    const auto step = static_cast<float>(CreatePlatform::kPlatformStep);
    return step * roundHalfEven(z / step);
}
}  // namespace

std::string Player::scoreText() const {
    const char* prefix = game().language() == SystemLanguage::Turkish ? "SKOR: " : "SCORE: ";
    return prefix + formatGeneral(takeScore);
}

RotatingMil* Player::columnControl() const {
    return findComponent<RotatingMil>("PlatformRotator");
}

// ---------------------------------------------------------------------------------------------
// Creation step: dress the scene from the store.

void Player::onCreate() {
    if (RotatingMil* mil = columnControl()) {
        mil->canControl = false;
    }
    rb = object().get<RigidBody>();
    if (hedef != nullptr) {
        const float z = roundHalfEven(object().position().z + 5.0f);
        hedef->setPosition({0.0f, 0.0f, z});
    }
    game().time().setTimeScale(1.4f);

    const Store& store = game().store();
    bestBeforeRun = read(store, kCurrentHighScore);
    if (nameNScore != nullptr) {
        nameNScore->text = read(store, kUserName) + " (" + formatGeneral(bestBeforeRun) + ")";
    }

    const SkyMaterial* skies[] = {skybox1, skybox2, skybox3};
    const std::int32_t sky = read(store, kCurrentSkybox);
    if (sky >= 0 && sky <= 2 && skies[sky] != nullptr) {
        game().render().setSky(skies[sky]);
    }

    SceneObject* const balls[] = {ball1, ball2, ball3, ball4, ball5};
    const std::int32_t ball = read(store, kCurrentBall);
    if (ball == 0) {
        setActive(ball1, true);
    } else if (ball >= 1 && ball <= 5) {
        setActive(balls[ball - 1], true);
    }

    SceneObject* const flags[] = {trailTr,    trailUS,    trailRussia,
                                  trailChina, trailIndia, trailItaly};
    switch (read(store, kCurrentTrail)) {
        case 0:
        case 1:
            setActive(trail1, true);
            break;
        case 2:
            setActive(trail2, true);
            break;
        case 3:
            setActive(trail3, true);
            break;
        case 4:
            if (const std::int32_t country = read(store, kTrailCountry);
                country >= 1 && country <= 6) {
                setActive(flags[country - 1], true);
            }
            break;
        case 5:
            setActive(trail5, true);
            break;
        default:
            break;
    }

    if (auto* generator = findComponent<CreatePlatform>("CreatePlatform")) {
        const std::int32_t skin = read(store, kCurrentPlatform);
        if (skin == 0 || skin == 1) {
            generator->templateC = 1;
        } else if (skin >= 2 && skin <= 5) {
            generator->templateC = skin;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Frame step: followers, the start sequence, the meters and the jetpack flight.

void Player::onFrame() {
    const Vec3 ball = object().position();
    if (trails != nullptr) {
        trails->setPosition({ball.x, ball.y, ball.z - 0.445f});
    }
    if (camRot != nullptr) {
        camRot->setPosition({0.0f, ball.y / 5.0f, ball.z});
    }

    if (starting && fadePanel != nullptr) {
        fadePanel->setOpacity(fadePanel->opacity() - kFadeStep);
        if (fadePanel->opacity() == 0.0f && startPanel != nullptr) {
            startPanel->setOpacity(startPanel->opacity() + kFadeStep);
            startPanel->setInteractable(true);
        }
    }

    if (startPanel != nullptr && startPanel->opacity() == 1.0f &&
        game().input().primaryPointerDown()) {
        log("Basladi");
        starting = false;
        basladimi = true;
    }

    if (basladimi) {
        if (RotatingMil* mil = columnControl()) {
            mil->canControl = true;
        }
        if (mainPanel != nullptr) {
            mainPanel->setOpacity(mainPanel->opacity() + kFadeStep);
        }
        if (startPanel != nullptr) {
            startPanel->setOpacity(startPanel->opacity() - kFadeStep);
            if (startPanel->opacity() == 0.0f) {
                setActive(startPanelGUI, false);
                if (rb != nullptr) {
                    rb->setKinematic(false);
                }
                basladimi = false;
                gamespeedbaslat = true;
                game().time().setTimeScale(lastTimeScale);
                JumpTowardPoint();
            }
        }
    }

    if (gamespeedbaslat) {
        start(GameSpeed());
        start(gameMeter());
        gamespeedbaslat = false;
    }

    if (jetpackActivated) {
        jetpackFlightStep();
    }
}

// ---------------------------------------------------------------------------------------------
// The hop.

void Player::JumpTowardPoint() {
    if (fallingGround != nullptr) {
        fallingGround->play();
    }
    if (hedef == nullptr || rb == nullptr) {
        return;
    }
    // With the target far above the ball, or the ball standing right on it, no arc at this
    // elevation reaches it: the hop is not launched rather than filling the body with NaN.
    if (const std::optional<Vec3> v =
            launchVelocity(object().position(), hedef->position(),
                           glm::length(game().physics().gravity), static_cast<float>(ballAngle))) {
        rb->setVelocity(*v);
    }
}

// ---------------------------------------------------------------------------------------------
// The speed ramp and the score meter.

// Each meter is one task looping for the whole run: a task started anew at every step would
// allocate its coroutine frame every half second.
Task Player::GameSpeed() {
    for (;;) {
        co_await wait(25.0f);
        Time& time = game().time();
        if (time.timeScale() < 4.0f) {
            time.setTimeScale(time.timeScale() + 0.1f);
            lastTimeScale = time.timeScale();
        }
        log(formatGeneral(time.timeScale()));
    }
}

Task Player::gameMeter() {
    for (;;) {
        co_await wait(0.5f);
        takeScore += static_cast<float>(scoreAmount);
        if (scoreTxt != nullptr) {
            scoreTxt->text = scoreText();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Contacts: landings and the payment, the loss and the pickups.

void Player::onCollisionEnter(SceneObject& other) {
    // A lost run is final: a falling ball that brushes a platform lands nowhere. The payment
    // belongs to the loss and comes after it.
    if (other.compareTag("ground") && !runLost()) {
        land(other);
    }
    if (other.compareTag("lose")) {
        pay();
    }
}

void Player::land(SceneObject& platform) {
    if (hedef != nullptr) {
        const float z = roundHalfEven(hedef->position().z + static_cast<float>(mesafeArtis));
        hedef->setPosition({0.0f, 0.0f, z});
    }
    if (doubleJumpTime < 0 && particGround != nullptr) {
        SceneObject& effect = particGround->object();
        effect.setPose(platform.position() - Vec3(0.0f, 0.513f, 0.0f), platform.rotation());
        particGround->play();
    }
    JumpTowardPoint();
    takeMoney += moneyAmount;
    if (moneyTxt != nullptr) {
        moneyTxt->text = std::to_string(takeMoney);
    }
    if (crystalTick != nullptr) {
        crystalTick->play();
    }
    // Reaching or passing the threshold extends the course: a double jump (steps of 10) or a
    // jetpack flight (steps of 0.2) steps over it without standing on it, and the course would
    // run out. The stretch keeps the course's own platform step whatever the hop length, so a
    // stretch laid during a double jump still has a platform under every hop after it.
    if (hedef != nullptr && hedef->position().z >= static_cast<float>(hedefmesafe)) {
        hedefmesafe += kExtensionEvery;
        if (auto* generator = findComponent<CreatePlatform>("CreatePlatform")) {
            generator->layStretch(CreatePlatform::Laying::Interleaved);
        }
    }
}

void Player::pay() {
    // Crystals earned after a resumed run are paid at its next loss; what was paid once is
    // never paid again. The run's own count is paid, not a reading of its label.
    const bool unpaid = takeMoney > paidMoney;
    if (!takeMoneyLast && !unpaid) {
        return;
    }
    if (rb != nullptr) {
        rb->setKinematic(true);
    }
    Store& store = game().store();
    const float balance = read(store, kCurrentMoney) + static_cast<float>(takeMoney - paidMoney);
    write(store, kCurrentMoney, balance);
    paidMoney = takeMoney;
    takeMoneyLast = false;
}

void Player::onTriggerEnter(SceneObject& other) {
    // Once lost, the run neither loses again nor picks anything up.
    if (runLost()) {
        return;
    }
    if (other.compareTag("lose")) {
        lose();
    }
    const PowerUpToken* token = other.get<PowerUpToken>();
    if (token == nullptr) {
        return;
    }
    switch (token->kind) {
        case PowerUpToken::Kind::X2Score:
            pickUpX2Speed(other);
            break;
        case PowerUpToken::Kind::DoubleJump:
            pickUpDoubleJump(other);
            break;
        case PowerUpToken::Kind::Jetpack:
            pickUpJetpack(other);
            break;
    }
}

void Player::lose() {
    stopAllTasks();
    closingFadeRequested = false;
    Store& store = game().store();
    if (read(store, kCurrentHighScore) < takeScore) {
        write(store, kCurrentHighScore, takeScore);
        if (auto* board = findComponent<WhenStart>("WhenStart")) {
            start(board->ReportScore(read(store, kUserName)));
        }
    }
    game().time().setTimeScale(1.0f);
    losed = true;
    if (loseSound != nullptr) {
        loseSound->play();
    }
    if (read(store, kEnabledParticles) == 0 && partic != nullptr) {
        partic->object().setPosition(object().position());
        partic->play();
    }
    panels_.showOutcome(scoreText(), moneyTxt, takeScore > bestBeforeRun);
    if (RotatingMil* mil = columnControl()) {
        mil->canControl = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Power-ups.

std::int32_t Player::pickUp(SceneObject& token, IntKey levelKey) {
    const Store& store = game().store();
    const std::int32_t level = read(store, levelKey);
    log("Şuan ki level: " + std::to_string(level));
    if (read(store, kEnabledParticles) == 0 && partic != nullptr) {
        partic->object().setPosition(token.position());
        partic->play();
    }
    if (tokenPickup != nullptr) {
        tokenPickup->play();
    }
    return level;
}

void Player::pickUpX2Speed(SceneObject& token) {
    const std::int32_t level = pickUp(token, kCurrentX2Speed);
    x2SpeedActive = true;
    scoreAmount *= 2;
    x2SpeedTime = level * 2 + 10;
    bar_.show(PowerUpBar::Icon::X2Speed, x2SpeedTime);
    start(x2SpeedCountdown());
    token.destroy();
}

void Player::pickUpDoubleJump(SceneObject& token) {
    const std::int32_t level = pickUp(token, kCurrentDoubleJump);
    doubleJumpTime = level + 10;
    start(DoubleJumpToken());
    bar_.show(PowerUpBar::Icon::DoubleJump, doubleJumpTime);
    start(x2SpeedCountdown());
    token.destroy();
}

void Player::pickUpJetpack(SceneObject& token) {
    pickUp(token, kCurrentJetpack);
    stopTime = true;
    jetpackActivated = true;
    if (rb != nullptr) {
        rb->setKinematic(true);
    }
    setActive(realJetpack, true);
    // The flight ends over a platform of the course, the one nearest 199 ahead: the ball comes
    // down from there onto it, and the hops after it aim at platforms again.
    hedefJetpack = nearestPlatformZ(object().position().z + kJetpackReach);
    token.destroy();
}

Task Player::x2SpeedCountdown() {
    // A tenth of a real second at any game speed.
    co_await wait(game().time().timeScale() / 10.0f);
    if (!bar_.present()) {
        co_return;
    }
    if (bar_.drain()) {
        log("Süre Doldu.");
        x2SpeedActive = false;
        scoreAmount = 1;
        bar_.hide();
        co_return;
    }
    // A jetpack flight holds the bar; the flight's end starts the countdown again.
    if (!jetpackActivated) {
        start(x2SpeedCountdown());
    }
}

Task Player::DoubleJumpToken() {
    co_await wait(0.0f);
    ballAngle = 60;
    mesafeArtis = 10;
    moneyAmount = 8;
    if (bar_.holdsTime()) {
        start(DoubleJumpToken());
        co_return;
    }
    ballAngle = 70;
    mesafeArtis = 5;
    moneyAmount = 1;
    log("Süre Doldu.");
}

Task Player::JetpackToken() {
    const float level = static_cast<float>(read(game().store(), kCurrentJetpack));
    co_await wait((level + 10.0f) * game().time().timeScale());
    jetpackActivated = false;
    setActive(realJetpack, false);
    co_await wait(3.0f * game().time().timeScale());
    if (rb != nullptr) {
        rb->setKinematic(false);
    }
}

void Player::jetpackFlightStep() {
    log(formatGeneral(hedefJetpack));
    const int end = roundToInt(hedefJetpack);
    Vec3 ball = object().position();
    if (roundToInt(ball.z) <= end - 15) {
        // Cruise: a fixed distance per frame.
        ball.z += 0.2f;
    } else {
        log("geldik");
        ball = lerpClamped(ball, Vec3(0.0f, 1.5f, hedefJetpack), game().time().deltaTime());
    }
    object().setPosition(ball);
    if (realJetpack != nullptr) {
        realJetpack->setPosition(ball + Vec3(0.0f, 0.48f, 0.0f));
    }
    if (hedef != nullptr) {
        hedef->setPosition(hedef->position() + Vec3(0.0f, 0.0f, 0.2f));
    }
    scoreAmount = read(game().store(), kCurrentJetpack) + 4;
    setActive(trails, false);

    if (roundToInt(object().position().z) == end) {
        log("bitti");
        // The marker ran on at 0.2 a frame, ahead of the ball by however long the glide took;
        // back on the platform the ball comes down on, the next landing aims at the next one.
        if (hedef != nullptr) {
            hedef->setPosition({0.0f, 0.0f, hedefJetpack});
        }
        setActive(trails, true);
        if (rb != nullptr) {
            rb->setKinematic(false);
        }
        setActive(realJetpack, false);
        jetpackActivated = false;
        scoreAmount = x2SpeedActive ? 2 : 1;
        start(x2SpeedCountdown());
    }
}

// ---------------------------------------------------------------------------------------------
// The end of the run: the offer, the info menu and the closing fade.

void Player::onAfterFrame() {
    const float dt = game().time().deltaTime();
    // A flag changed by one phase is seen by the phases after it in the same frame.
    if (losed && panels_.offerFrame(dt)) {
        infoSchema = true;
        losed = false;
    }
    // Once the closing fade has been asked for, asking again changes nothing, so one pending
    // delay is enough.
    if (infoSchema && panels_.infoFrame(dt) && !closingFadeRequested) {
        closingFadeRequested = true;
        start(losePanelIE());
    }
    if (fadeToMainMenu && panels_.closingFadeFrame()) {
        game().loadScene(toIndex(afterClosingFade));
    }
}

void Player::skipFinal1() {
    infoSchema = true;
    losed = false;
}

void Player::playAgain() {
    // Only from the final card: the offer has ended and no second chance came.
    if (!infoSchema) {
        return;
    }
    afterClosingFade = SceneId::Run;
    // The delay toward the menu, if it is still counting, has nothing left to start.
    ++closingFadeTicket;
    closingFadeRequested = true;
    fadeToMainMenu = true;
}

Task Player::losePanelIE() {
    const std::uint32_t ticket = closingFadeTicket;
    co_await wait(3.0f);
    if (ticket == closingFadeTicket) {
        fadeToMainMenu = true;
    }
}

std::optional<float> Player::jetpackFlightEnd() const {
    if (!jetpackActivated) {
        return std::nullopt;
    }
    return hedefJetpack;
}

void Player::cancelClosingFade() {
    ++closingFadeTicket;
    closingFadeRequested = false;
    fadeToMainMenu = false;
    afterClosingFade = SceneId::MainMenu;
}

}  // namespace ch
