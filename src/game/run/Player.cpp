#include "game/run/Player.h"

#include <cmath>

#include "game/course/CreatePlatform.h"
#include "game/leaderboard/WhenStart.h"
#include "game/progression/StoreKeys.h"
#include "game/run/RotatingMil.h"
#include "platform/Game.h"
#include "platform/Input.h"
#include "platform/PhysicsSettings.h"
#include "platform/Random.h"
#include "platform/RenderSettings.h"
#include "platform/Scene.h"
#include "platform/SceneId.h"
#include "platform/Store.h"
#include "platform/Time.h"

namespace ch {

namespace {
// Opacity and fill steps per frame.
constexpr float kFadeStep = 0.05f;
constexpr float kRingStep = 0.005f;
constexpr float kClosingFadeStep = 0.01f;

// The course extension and the first stretch lay the same number of platforms.
constexpr int kStretch = 101;

void setActive(SceneObject* o, bool active) {
    if (o != nullptr) {
        o->setActive(active);
    }
}

bool isActive(const SceneObject* o) {
    return o != nullptr && o->activeSelf();
}

// Panels glide toward their goal, fast at first and then ever more slowly.
void slide(SceneObject* panel, const SceneObject* goal, float deltaTime) {
    if (panel != nullptr && goal != nullptr) {
        panel->setPosition(lerpClamped(panel->position(), goal->position(), 2.0f * deltaTime));
    }
}

// A panel has arrived once its x, rounded, is the goal's x, rounded; y and z do not count.
bool arrived(const SceneObject* panel, const SceneObject* goal) {
    return panel != nullptr && goal != nullptr &&
           roundToInt(panel->position().x) == roundToInt(goal->position().x);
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
    if (nameNScore != nullptr) {
        nameNScore->text =
            read(store, kUserName) + " (" + formatGeneral(read(store, kCurrentHighScore)) + ")";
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
    const Vec3 p = hedef->position();
    const Vec3 b = object().position();
    const float g = glm::length(game().physics().gravity);
    const float theta = static_cast<float>(ballAngle) * kDegToRad;
    const Vec2 toTarget(p.x - b.x, p.z - b.z);
    const float d = glm::length(toTarget);
    const float h = b.y - p.y;

    // With the target far above the ball, or the ball standing right on it, no arc at this
    // elevation reaches it: the hop is not launched rather than filling the body with NaN.
    const float reach = d * std::tan(theta) + h;
    if (!(reach > 0.0f)) {
        return;
    }
    const float v = (1.0f / std::cos(theta)) * std::sqrt((g * 0.5f * d * d) / reach);
    if (!std::isfinite(v)) {
        return;
    }
    const float along = v * std::cos(theta);
    // Turned about the vertical axis toward the target; straight ahead needs no turn.
    const Vec2 dir = d > 0.0f ? toTarget / d : Vec2(0.0f, 1.0f);
    rb->setVelocity({dir.x * along, v * std::sin(theta), dir.y * along});
}

// ---------------------------------------------------------------------------------------------
// The speed ramp and the score meter.

Task Player::GameSpeed() {
    co_await wait(25.0f);
    Time& time = game().time();
    if (time.timeScale() < 4.0f) {
        time.setTimeScale(time.timeScale() + 0.1f);
        lastTimeScale = time.timeScale();
    }
    log(formatGeneral(time.timeScale()));
    start(GameSpeed());
}

Task Player::gameMeter() {
    co_await wait(0.5f);
    takeScore += static_cast<float>(scoreAmount);
    if (scoreTxt != nullptr) {
        scoreTxt->text = scoreText();
    }
    start(gameMeter());
}

// ---------------------------------------------------------------------------------------------
// Contacts: landings and the payment, the loss and the pickups.

void Player::onCollisionEnter(SceneObject& other) {
    if (other.compareTag("ground")) {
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
    if (hedef != nullptr && hedef->position().z == static_cast<float>(hedefmesafe)) {
        hedefmesafe += 500;
        extendCourse();
    }
}

void Player::extendCourse() {
    auto* generator = findComponent<CreatePlatform>("CreatePlatform");
    if (generator == nullptr) {
        return;
    }
    Random& random = game().random();
    for (int i = 0; i < kStretch; ++i) {
        generator->rotating = random.range(1, 5);
        generator->CreatePlatforms();
        generator->mesafe += mesafeArtis;
        generator->rotatingToken = random.range(1, 5);
        generator->place = random.range(1, 200);
        generator->tokenMesafe += 5;
        if (generator->place == 100) {
            generator->CreateTokens();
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
    if (other.compareTag("lose")) {
        lose();
    }
    const std::string& name = other.name();
    if (name == "x2Score(Clone)") {
        pickUpX2Speed(other);
    }
    if (name == "DoubleJump(Clone)") {
        pickUpDoubleJump(other);
    }
    if (name == "Jetpack(Clone)") {
        pickUpJetpack(other);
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
    if (read(store, kEnabledParticles) == 0 && partic != nullptr) {
        partic->object().setPosition(object().position());
        partic->play();
    }
    if (loseScoreText != nullptr) {
        loseScoreText->text = scoreText();
    }
    if (loseTakedCrystal != nullptr && moneyTxt != nullptr) {
        loseTakedCrystal->text = moneyTxt->text;
    }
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

void Player::showBar(std::int32_t seconds) {
    if (sldr != nullptr) {
        sldr->setMaxValue(static_cast<float>(seconds));
        sldr->setValue(static_cast<float>(seconds));
    }
}

void Player::showIcon(SceneObject* icon, const SceneObject* other) {
    // The second icon to show stands in the second slot.
    if (isActive(other) && icon != nullptr && slot2 != nullptr) {
        icon->setPosition(slot2->position());
    }
    setActive(icon, true);
}

void Player::pickUpX2Speed(SceneObject& token) {
    const std::int32_t level = pickUp(token, kCurrentX2Speed);
    x2SpeedActive = true;
    scoreAmount *= 2;
    x2SpeedTime = level * 2 + 10;
    showBar(x2SpeedTime);
    showIcon(x2speedIcon, doublejumpIcon);
    setActive(destroySlider, true);
    start(x2SpeedCountdown());
    token.destroy();
}

void Player::pickUpDoubleJump(SceneObject& token) {
    const std::int32_t level = pickUp(token, kCurrentDoubleJump);
    doubleJumpTime = level + 10;
    start(DoubleJumpToken());
    showBar(doubleJumpTime);
    showIcon(doublejumpIcon, x2speedIcon);
    setActive(destroySlider, true);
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
    hedefJetpack = roundHalfEven(object().position().z + 199.0f);
    token.destroy();
}

Task Player::x2SpeedCountdown() {
    // A tenth of a real second at any game speed.
    co_await wait(game().time().timeScale() / 10.0f);
    if (sldr == nullptr) {
        co_return;
    }
    sldr->setValue(sldr->value() - 0.1f);
    if (sldr->value() == 0.0f) {
        log("Süre Doldu.");
        x2SpeedActive = false;
        scoreAmount = 1;
        setActive(destroySlider, false);
        setActive(x2speedIcon, false);
        setActive(doublejumpIcon, false);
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
    if (sldr != nullptr && sldr->value() != 0.0f) {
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
    if (losed) {
        slide(mainPanelGUI, hidePoint, dt);
        slide(losePanelGUI, defaultPos, dt);
        slide(watchAdMenu, defaultPos, dt);
        if (arrived(watchAdMenu, defaultPos)) {
            if (radialChamber != nullptr) {
                radialChamber->setFillAmount(radialChamber->fillAmount() - kRingStep);
            }
            if (skipButton != nullptr) {
                skipButton->setInteractable(true);
            }
        }
        if (radialChamber != nullptr && radialChamber->fillAmount() == 0.0f) {
            infoSchema = true;
            losed = false;
        }
    }
    if (infoSchema) {
        slide(watchAdMenu, hidePoint, dt);
        slide(infoMenu, defaultPos, dt);
        // Once the closing fade has been asked for, asking again changes nothing, so one
        // pending delay is enough.
        if (arrived(infoMenu, defaultPos) && !closingFadeRequested) {
            closingFadeRequested = true;
            start(losePanelIE());
        }
    }
    if (fadeToMainMenu && fadePanel != nullptr) {
        fadePanel->setOpacity(fadePanel->opacity() + kClosingFadeStep);
        if (fadePanel->opacity() == 1.0f) {
            game().loadScene(toIndex(SceneId::MainMenu));
        }
    }
}

void Player::skipFinal1() {
    infoSchema = true;
    losed = false;
}

Task Player::losePanelIE() {
    const std::uint32_t ticket = closingFadeTicket;
    co_await wait(3.0f);
    if (ticket == closingFadeTicket) {
        fadeToMainMenu = true;
    }
}

void Player::cancelClosingFade() {
    ++closingFadeTicket;
    closingFadeRequested = false;
    fadeToMainMenu = false;
}

}  // namespace ch
