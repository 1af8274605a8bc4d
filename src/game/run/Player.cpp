#include "game/run/Player.h"

#include <cmath>

#include "game/SceneNames.h"
#include "game/course/CourseGeometry.h"
#include "game/course/CreatePlatform.h"
#include "game/course/PowerUpToken.h"
#include "game/leaderboard/WhenStart.h"
#include "game/progression/PowerUpLevels.h"
#include "game/progression/StoreKeys.h"
#include "game/run/LaunchVelocity.h"
#include "game/run/RotatingMil.h"
#include "game/run/RunView.h"
#include "game/settings/Vibration.h"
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
    const auto step = static_cast<float>(CourseGeometry::kPlatformStep);
    return step * roundHalfEven(z / step);
}
}  // namespace

std::string Player::scoreText() const {
    const char* prefix = game().language() == SystemLanguage::Turkish ? "SKOR: " : "SCORE: ";
    return prefix + formatGeneral(takeScore);
}

void Player::setParts(const RunParts& parts) {
    parts_ = parts;
    bar_ = PowerUpBar({.bar = parts.sldr,
                       .holder = parts.destroySlider,
                       .x2SpeedIcon = parts.x2speedIcon,
                       .doubleJumpIcon = parts.doublejumpIcon,
                       .secondSlot = parts.slot2});
    panels_ = EndOfRunPanels({.inRunDisplay = parts.mainPanelGUI,
                              .losePanel = parts.losePanelGUI,
                              .offerMenu = parts.watchAdMenu,
                              .infoMenu = parts.infoMenu,
                              .parking = parts.losePanelLoc,
                              .hidePoint = parts.hidePoint,
                              .shownPoint = parts.defaultPos,
                              .ring = parts.radialChamber,
                              .skipButton = parts.skipButton,
                              .cover = parts.fadePanel,
                              .scoreLabel = parts.loseScoreText,
                              .crystalLabel = parts.loseTakedCrystal,
                              .newBestMark = parts.newBestMark});
}

RunPhase Player::phase() const {
    return phase_ == RunPhase::Running && flightEnd_ ? RunPhase::Flying : phase_;
}

RunView Player::view() const {
    return RunView(*this);
}

// ---------------------------------------------------------------------------------------------
// Creation step: dress the scene from the store.

void Player::onCreate() {
    column_ = require<RotatingMil>(names::kColumn);
    generator_ = require<CreatePlatform>(names::kCourse);
    board_ = findComponent<WhenStart>(names::kBoard);
    if (column_ != nullptr) {
        column_->canControl = false;
    }
    rb_ = object().get<RigidBody>();
    if (SceneObject* hedef = parts_.hedef) {
        const float z = roundHalfEven(object().position().z + 5.0f);
        hedef->setPosition({0.0f, 0.0f, z});
    }
    game().time().setTimeScale(1.4f);

    const Store& store = game().store();
    bestBeforeRun = read(store, kCurrentHighScore);
    if (parts_.nameNScore != nullptr) {
        parts_.nameNScore->text =
            read(store, kUserName) + " (" + formatGeneral(bestBeforeRun) + ")";
    }
    dressFromStore();
}

void Player::dressFromStore() {
    const Store& store = game().store();
    const std::int32_t sky = read(store, kCurrentSkybox);
    if (sky >= 0 && sky <= 2 && parts_.skies[static_cast<std::size_t>(sky)] != nullptr) {
        game().render().setSky(parts_.skies[static_cast<std::size_t>(sky)]);
    }
    if (const std::optional<std::int32_t> ball = equippedSlot(store, kCurrentBall)) {
        setActive(parts_.balls[static_cast<std::size_t>(*ball - 1)], true);
    }
    if (const std::optional<std::int32_t> trail = equippedSlot(store, kCurrentTrail)) {
        if (*trail != kFlagTrail) {
            setActive(parts_.trailModels[static_cast<std::size_t>(*trail - 1)], true);
        } else if (const std::int32_t country = read(store, kTrailCountry);
                   country >= 1 && country <= 6) {
            setActive(parts_.flagTrails[static_cast<std::size_t>(country - 1)], true);
        }
    }
    if (const std::optional<std::int32_t> skin = equippedSlot(store, kCurrentPlatform);
        skin && generator_ != nullptr) {
        generator_->templateC = *skin;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame step: followers, the start sequence, the meters and the jetpack flight.

void Player::onFrame() {
    const Vec3 ball = object().position();
    if (parts_.trails != nullptr) {
        parts_.trails->setPosition({ball.x, ball.y, ball.z - 0.445f});
    }
    if (parts_.camRot != nullptr) {
        parts_.camRot->setPosition({0.0f, ball.y / 5.0f, ball.z});
    }
    startSequenceFrame();
    if (flightEnd_) {
        jetpackFlightStep();
    }
}

void Player::startSequenceFrame() {
    PanelGroup* const cover = parts_.fadePanel;
    PanelGroup* const startPanel = parts_.startPanel;
    if (waitsForTap(phase_) && cover != nullptr) {
        cover->setOpacity(cover->opacity() - kFadeStep);
        if (cover->opacity() == 0.0f && startPanel != nullptr) {
            startPanel->setOpacity(startPanel->opacity() + kFadeStep);
            startPanel->setInteractable(true);
        }
    }
    // Only a fully shown start panel takes the tap, and only the start sequence shows it.
    if (waitsForTap(phase_) && startPanel != nullptr && startPanel->opacity() == 1.0f &&
        game().input().primaryPointerDown()) {
        log("Basladi");
        setPhase(RunPhase::Starting);
    }
    if (phase_ != RunPhase::Starting) {
        return;
    }
    column_->canControl = true;
    if (parts_.mainPanel != nullptr) {
        parts_.mainPanel->setOpacity(parts_.mainPanel->opacity() + kFadeStep);
    }
    if (startPanel != nullptr) {
        startPanel->setOpacity(startPanel->opacity() - kFadeStep);
        if (startPanel->opacity() == 0.0f) {
            beginRun();
        }
    }
}

void Player::beginRun() {
    setActive(parts_.startPanelGUI, false);
    if (rb_ != nullptr) {
        rb_->setKinematic(false);
    }
    setPhase(RunPhase::Running);
    game().time().setTimeScale(lastTimeScale);
    JumpTowardPoint();
    start(GameSpeed());
    start(gameMeter());
}

// ---------------------------------------------------------------------------------------------
// The hop.

void Player::JumpTowardPoint() {
    if (parts_.fallingGround != nullptr) {
        parts_.fallingGround->play();
    }
    if (parts_.hedef == nullptr || rb_ == nullptr) {
        return;
    }
    // With the target far above the ball, or the ball standing right on it, no arc at this
    // elevation reaches it: the hop is not launched rather than filling the body with NaN.
    if (const std::optional<Vec3> v =
            launchVelocity(object().position(), parts_.hedef->position(),
                           length(game().physics().gravity), static_cast<float>(ballAngle))) {
        rb_->setVelocity(*v);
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
        if (parts_.scoreTxt != nullptr) {
            parts_.scoreTxt->text = scoreText();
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
    SceneObject* const hedef = parts_.hedef;
    if (hedef != nullptr) {
        const float z = roundHalfEven(hedef->position().z + static_cast<float>(mesafeArtis));
        hedef->setPosition({0.0f, 0.0f, z});
    }
    if (doubleJumpTime < 0 && parts_.particGround != nullptr) {
        SceneObject& effect = parts_.particGround->object();
        effect.setPose(platform.position() - Vec3(0.0f, 0.513f, 0.0f), platform.rotation());
        parts_.particGround->play();
    }
    JumpTowardPoint();
    vibrate(game(), Pulse::Landing);
    takeMoney += moneyAmount;
    if (parts_.moneyTxt != nullptr) {
        parts_.moneyTxt->text = std::to_string(takeMoney);
    }
    if (parts_.crystalTick != nullptr) {
        parts_.crystalTick->play();
    }
    // Reaching or passing the threshold extends the course: a double jump (steps of 10) or a
    // jetpack flight (steps of 0.2) steps over it without standing on it, and the course would
    // run out. The stretch keeps the course's own platform step whatever the hop length, so a
    // stretch laid during a double jump still has a platform under every hop after it.
    if (hedef != nullptr && hedef->position().z >= static_cast<float>(hedefmesafe)) {
        hedefmesafe += kExtensionEvery;
        generator_->layStretch(CreatePlatform::Laying::Interleaved);
    }
}

void Player::pay() {
    // Crystals earned after a resumed run are paid at its next loss; what was paid once is
    // never paid again. The run's own count is paid, not a reading of its label.
    const bool unpaid = takeMoney > paidMoney;
    if (!takeMoneyLast && !unpaid) {
        return;
    }
    if (rb_ != nullptr) {
        rb_->setKinematic(true);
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
    if (runLost()) {
        return;
    }
    stopAllTasks();
    closingFadeRequested = false;
    const Store& store = game().store();
    storeBest();
    game().time().setTimeScale(1.0f);
    setPhase(RunPhase::Offered);
    if (parts_.loseSound != nullptr) {
        parts_.loseSound->play();
    }
    vibrate(game(), Pulse::Loss);
    if (read(store, kEnabledParticles) == 0 && parts_.partic != nullptr) {
        parts_.partic->object().setPosition(object().position());
        parts_.partic->play();
    }
    panels_.showOutcome(scoreText(), parts_.moneyTxt, takeScore > bestBeforeRun);
    if (column_ != nullptr) {
        column_->canControl = false;
    }
}

void Player::storeBest() {
    Store& store = game().store();
    if (read(store, kCurrentHighScore) < takeScore) {
        write(store, kCurrentHighScore, takeScore);
        if (board_ != nullptr) {
            board_->ReportBestRun(read(store, kUserName));
        }
    }
    // Today's course has a best of its own, posted to today's board.
    if (board_ != nullptr) {
        board_->ReportDailyRun(takeScore);
    }
}

void Player::pauseRun() {
    // A finished run has nothing left to hold: the final card and its fade go on as they are.
    if (!runLost()) {
        game().pause();
    }
}

void Player::leaveRun() {
    // The run ends here as at a loss, without the offer: a beaten best is stored and posted and
    // the run's crystals are paid. The menu loads before anything more of the run happens.
    if (!runLost()) {
        stopAllTasks();
        storeBest();
    }
    cancelClosingFade();
    pay();
    game().time().setTimeScale(1.0f);
    setPhase(RunPhase::Over);
    game().loadScene(toIndex(SceneId::MainMenu));
}

void Player::setPhase(RunPhase phase) {
    phase_ = phase;
    // Only a run under way is held by the window's holds and counts 3-2-1 back in: the start
    // panel waits for its tap anyway, and a lost run's cards go on by themselves.
    game().setRunLive(phase == RunPhase::Starting || phase == RunPhase::Running);
}

// ---------------------------------------------------------------------------------------------
// Power-ups.

std::int32_t Player::pickUp(SceneObject& token, IntKey levelKey) {
    const Store& store = game().store();
    const std::int32_t level = read(store, levelKey);
    log("Şuan ki level: " + std::to_string(level));
    if (read(store, kEnabledParticles) == 0 && parts_.partic != nullptr) {
        parts_.partic->object().setPosition(token.position());
        parts_.partic->play();
    }
    if (parts_.tokenPickup != nullptr) {
        parts_.tokenPickup->play();
    }
    vibrate(game(), Pulse::Pickup);
    return level;
}

void Player::pickUpX2Speed(SceneObject& token) {
    const std::int32_t level = pickUp(token, kCurrentX2Speed);
    x2SpeedActive = true;
    scoreAmount *= 2;
    x2SpeedTime = x2SpeedSeconds(level);
    bar_.show(PowerUpBar::Icon::X2Speed, x2SpeedTime);
    start(x2SpeedCountdown());
    token.destroy();
}

void Player::pickUpDoubleJump(SceneObject& token) {
    const std::int32_t level = pickUp(token, kCurrentDoubleJump);
    doubleJumpTime = doubleJumpSeconds(level);
    start(DoubleJumpToken());
    bar_.show(PowerUpBar::Icon::DoubleJump, doubleJumpTime);
    start(x2SpeedCountdown());
    token.destroy();
}

void Player::pickUpJetpack(SceneObject& token) {
    pickUp(token, kCurrentJetpack);
    if (rb_ != nullptr) {
        rb_->setKinematic(true);
    }
    setActive(parts_.realJetpack, true);
    // The flight ends over a platform of the course, the one nearest 199 ahead: the ball comes
    // down from there onto it, and the hops after it aim at platforms again.
    flightEnd_ = nearestPlatformZ(object().position().z + kJetpackReach);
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
    if (!flightEnd_) {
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

void Player::jetpackFlightStep() {
    const float flightEnd = *flightEnd_;
    log(formatGeneral(flightEnd));
    const int end = roundToInt(flightEnd);
    Vec3 ball = object().position();
    if (roundToInt(ball.z) <= end - 15) {
        // Cruise: a fixed distance per frame.
        ball.z += 0.2f;
    } else {
        log("geldik");
        ball = lerpClamped(ball, Vec3(0.0f, 1.5f, flightEnd), game().time().deltaTime());
    }
    object().setPosition(ball);
    if (parts_.realJetpack != nullptr) {
        parts_.realJetpack->setPosition(ball + Vec3(0.0f, 0.48f, 0.0f));
    }
    if (parts_.hedef != nullptr) {
        parts_.hedef->setPosition(parts_.hedef->position() + Vec3(0.0f, 0.0f, 0.2f));
    }
    scoreAmount = jetpackTickPoints(read(game().store(), kCurrentJetpack));
    setActive(parts_.trails, false);

    if (roundToInt(object().position().z) == end) {
        log("bitti");
        // The marker ran on at 0.2 a frame, ahead of the ball by however long the glide took;
        // back on the platform the ball comes down on, the next landing aims at the next one.
        if (parts_.hedef != nullptr) {
            parts_.hedef->setPosition({0.0f, 0.0f, flightEnd});
        }
        setActive(parts_.trails, true);
        if (rb_ != nullptr) {
            rb_->setKinematic(false);
        }
        setActive(parts_.realJetpack, false);
        flightEnd_.reset();
        scoreAmount = x2SpeedActive ? 2 : 1;
        start(x2SpeedCountdown());
    }
}

// ---------------------------------------------------------------------------------------------
// The end of the run: the offer, the info menu and the closing fade.

void Player::onAfterFrame() {
    const float dt = game().time().deltaTime();
    // A phase left in one step is seen by the steps after it in the same frame.
    if (phase_ == RunPhase::Offered && panels_.offerFrame(dt)) {
        setPhase(RunPhase::Lost);
    }
    // Once the closing fade has been asked for, asking again changes nothing, so one pending
    // delay is enough.
    if (infoSchema() && panels_.infoFrame(dt) && !closingFadeRequested) {
        closingFadeRequested = true;
        start(losePanelIE());
    }
    if (phase_ == RunPhase::Over && panels_.closingFadeFrame()) {
        game().loadScene(toIndex(afterClosingFade));
    }
}

void Player::skipFinal1() {
    // The button stays where the offer left it; pressed at any other time it ends nothing.
    if (phase_ == RunPhase::Offered) {
        setPhase(RunPhase::Lost);
    }
}

void Player::playAgain() {
    // Only from the final card: the offer has ended and no second chance came.
    if (!infoSchema()) {
        return;
    }
    afterClosingFade = SceneId::Run;
    // The delay toward the menu, if it is still counting, has nothing left to start.
    ++closingFadeTicket;
    closingFadeRequested = true;
    setPhase(RunPhase::Over);
}

Task Player::losePanelIE() {
    const std::uint32_t ticket = closingFadeTicket;
    co_await wait(3.0f);
    // A second chance or a new loss since takes another ticket.
    if (ticket == closingFadeTicket && infoSchema()) {
        setPhase(RunPhase::Over);
    }
}

void Player::resumeAtMarker() {
    if (!runLost()) {
        return;
    }
    SceneObject* const hedef = parts_.hedef;
    if (hedef != nullptr) {
        object().setPosition(hedef->position());
        // The ball stands on the marker's platform; the next hop aims at the one after it.
        hedef->setPosition(hedef->position() +
                           Vec3(0.0f, 0.0f, static_cast<float>(CourseGeometry::kPlatformStep)));
    }
    if (SceneObject* start = parts_.startPanelGUI) {
        if (parts_.defaultPos != nullptr) {
            start->setPosition(parts_.defaultPos->position());
        }
        start->setActive(true);
    }
    setPhase(RunPhase::Resumed);
    if (parts_.mainPanel != nullptr) {
        parts_.mainPanel->setOpacity(0.0f);
    }
    JumpTowardPoint();
    panels_.putAway();
    // The watch button still works while the offer menu slides away after the offer ended, when
    // the closing fade toward the main menu may already be counting down or running: it would
    // load the menu in the middle of the resumed run.
    cancelClosingFade();
    if (parts_.respawnPlatform != nullptr) {
        parts_.respawnPlatform->setPosition(
            {0.0f, CourseGeometry::kColumnY, object().position().z});
    }
    game().time().setTimeScale(lastTimeScale);
}

void Player::cancelClosingFade() {
    ++closingFadeTicket;
    closingFadeRequested = false;
    afterClosingFade = SceneId::MainMenu;
}

}  // namespace ch
