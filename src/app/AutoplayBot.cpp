#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "game/run/Player.h"
#include "game/run/RotatingMil.h"
#include "game/run/RunView.h"
#include "platform/Button.h"
#include "platform/Collider.h"
#include "platform/Input.h"
#include "platform/SceneId.h"

namespace ch {

namespace {
constexpr int kFinger = 0;
// Where the bot's finger works: the lower part of the screen, clear of every button.
constexpr float kFingerY = -560.0f;
constexpr float kFingerReach = 530.0f;  // canvas units from the centre before it lifts
// A quick but human swipe: canvas units per frame of 1/60 s.
constexpr float kMaxStep = 90.0f;
constexpr float kFixedFramesPerSecond = 60.0f;
// Close enough to the top, in degrees.
constexpr float kAimTolerance = 0.05f;
// A landing moves the target marker on by at least this much in one frame (a jetpack flight
// moves it 0.2 per frame).
constexpr float kLandingStep = 4.0f;
// How far from the target a platform may stand and still be the one to aim for.
constexpr float kPlatformReach = 5.0f;
// Frames between presses of the menu's play button, and before the bot loads the run itself.
constexpr long kMenuPressEvery = 30;
constexpr long kMenuGiveUp = 1200;
// The stroke lengths' stream of the seed, apart from the misses'.
constexpr std::uint64_t kStrokeStream = 0x57A0CE5EED000001ull;

float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) {
        d -= 360.0f;
    } else if (d <= -180.0f) {
        d += 360.0f;
    }
    return d;
}

// The run as the bot may see it, when the scene has one.
std::optional<RunView> runOf(Engine& engine) {
    const SceneObject* ball = engine.scene().find(names::kBall);
    const Player* player = ball != nullptr ? ball->get<Player>() : nullptr;
    return player != nullptr ? std::optional(player->view()) : std::nullopt;
}
}  // namespace

AutoplayBot::AutoplayBot(Engine& engine, Settings settings, std::ostream& out)
    : engine_(engine),
      settings_(settings),
      out_(out),
      dice_(settings.seed),
      strokeDice_(settings.seed ^ kStrokeStream) {
    previousOnSceneStarted_ = engine_.onSceneStarted;
    engine_.onSceneStarted = [this](int index) {
        if (previousOnSceneStarted_) {
            previousOnSceneStarted_(index);
        }
        sceneStarted(index);
    };
    if (engine_.sceneIndex() >= 0) {
        sceneStarted(engine_.sceneIndex());
    }
}

AutoplayBot::~AutoplayBot() {
    engine_.onSceneStarted = previousOnSceneStarted_;
}

bool AutoplayBot::finished() const {
    return (settings_.runs > 0 && static_cast<int>(runs_.size()) >= settings_.runs) ||
           (settings_.landingLimit > 0 && totalLandings_ >= settings_.landingLimit);
}

std::string AutoplayBot::describe(const RunRecord& run) {
    std::string line = "run " + std::to_string(run.number) + ": score " + formatGeneral(run.score) +
                       ", crystals " + std::to_string(run.crystals) + ", landings " +
                       std::to_string(run.landings) + ", frames " + std::to_string(run.frames);
    if (!run.finished) {
        line += " (unfinished)";
    }
    return line;
}

void AutoplayBot::sceneStarted(int index) {
    if (inRun_) {
        finishRun();
    }
    // A finger left on the glass from the last scene lifts now.
    if (finger_ == Finger::Down) {
        fingerUp();
    }
    tapped_ = false;
    offerAnswered_ = false;
    menuFrames_ = 0;
    if (index != toIndex(SceneId::Run)) {
        return;
    }
    inRun_ = true;
    current_ = RunRecord{};
    current_.number = static_cast<int>(runs_.size()) + 1;
    adWatched_ = false;
    lastOffer_ = false;
    lastFlying_ = false;
    lastTarget_ = std::numeric_limits<float>::quiet_NaN();
    steerTarget_ = std::numeric_limits<float>::quiet_NaN();
    if (const std::optional<RunView> run = runOf(engine_)) {
        lastTarget_ = run->target().value_or(lastTarget_);
    }
    mostLivePlatforms_ = std::max(mostLivePlatforms_, livePlatforms());
}

void AutoplayBot::finishRun() {
    current_.finished = true;
    runs_.push_back(current_);
    out_ << describe(current_) << '\n';
    out_.flush();
    inRun_ = false;
}

void AutoplayBot::reportUnfinished() {
    if (inRun_) {
        out_ << describe(current_) << '\n';
        out_.flush();
    }
}

void AutoplayBot::beforeFrame() {
    if (finished() || engine_.pendingScene() >= 0) {
        return;
    }
    if (engine_.sceneIndex() != toIndex(SceneId::Run)) {
        playMenu();
        return;
    }
    if (const std::optional<RunView> run = runOf(engine_)) {
        playRun(*run);
    }
}

void AutoplayBot::afterFrame() {
    // Frames held under a full-screen video are no frames of the run.
    const std::int64_t frame = engine_.gameFrames();
    const bool ran = frame != lastGameFrame_;
    lastGameFrame_ = frame;
    if (!inRun_ || engine_.sceneIndex() != toIndex(SceneId::Run) || !ran) {
        return;
    }
    ++current_.frames;
    const std::optional<RunView> run = runOf(engine_);
    if (!run) {
        return;
    }
    current_.score = run->takeScore();
    current_.crystals = run->takeMoney();
    const bool flying = run->flightEnd().has_value();
    if (const std::optional<float> marker = run->target()) {
        const float target = *marker;
        // A resumed run moves the marker on too, but out of the offer, not out of a landing;
        // and the end of a jetpack flight puts it onto the platform the ball comes down on.
        if (target - lastTarget_ >= kLandingStep && !lastOffer_ && !lastFlying_) {
            ++current_.landings;
            ++totalLandings_;
            mostLivePlatforms_ = std::max(mostLivePlatforms_, livePlatforms());
        }
        lastTarget_ = target;
    }
    lastOffer_ = isLost(run->phase());
    lastFlying_ = flying;
}

void AutoplayBot::playMenu() {
    ++menuFrames_;
    SceneObject* play = engine_.scene().find(names::kPlay);
    Button* button = play != nullptr ? play->get<Button>() : nullptr;
    if (button == nullptr || menuFrames_ > kMenuGiveUp) {
        engine_.loadScene(toIndex(SceneId::Run));
        return;
    }
    if (menuFrames_ % kMenuPressEvery == 1 && UiSystem::reachable(*button)) {
        engine_.ui().press(*button);
    }
}

void AutoplayBot::playRun(const RunView& run) {
    const RunPhase phase = run.phase();
    if (isLost(phase)) {
        if (finger_ == Finger::Down) {
            fingerUp();
        }
        tapped_ = false;
        if (phase == RunPhase::Offered) {
            answerOffer(run);
        }
        return;
    }
    offerAnswered_ = false;
    if (waitsForTap(phase)) {
        // One tap once the start panel is fully shown: down this frame, up the next.
        if (finger_ == Finger::Down) {
            fingerUp();
            tapped_ = false;  // that tap did not start the run: try again
        } else if (!tapped_ && run.startPanelShown()) {
            fingerDown({0.0f, kFingerY});
            tapped_ = true;
        }
        return;
    }
    if (tapped_ && finger_ == Finger::Down) {
        fingerUp();
        tapped_ = false;
        return;
    }
    steer(run);
}

float AutoplayBot::turnNeeded(const RunView& run, bool miss) const {
    const SceneObject* column = engine_.scene().find(names::kColumn);
    const std::optional<float> landing = run.nextLanding();
    if (column == nullptr || !landing) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const float target = *landing;
    const SceneObject* best = nullptr;
    float bestGap = kPlatformReach;
    for (const SceneObject* c : column->children()) {
        if (!c->compareTag("ground") || c->destroyed() || c->get<Collider>() == nullptr) {
            continue;
        }
        const float gap = std::abs(c->position().z - target);
        if (gap < bestGap) {
            bestGap = gap;
            best = c;
        }
    }
    if (best == nullptr) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const Vec3 pivot = column->position();
    const Vec3 p = best->position();
    const float side = degrees(std::atan2(p.y - pivot.y, p.x - pivot.x));
    // The top is at 90 degrees; a hop meant to miss takes its platform to the bottom.
    return wrapDegrees((miss ? -90.0f : 90.0f) - side);
}

void AutoplayBot::steer(const RunView& run) {
    if (const std::optional<float> landing = run.nextLanding()) {
        const float target = *landing;
        if (target != steerTarget_) {
            steerTarget_ = target;
            missThisHop_ =
                std::uniform_real_distribution<double>(0.0, 1.0)(dice_) < settings_.mistakes;
            if (settings_.crystalGoal > 0 &&
                read(engine_.store(), kCurrentMoney) + static_cast<float>(run.takeMoney()) >=
                    static_cast<float>(settings_.crystalGoal)) {
                missThisHop_ = true;
            }
        }
    }
    const float turn = turnNeeded(run, missThisHop_);
    const SceneObject* column = engine_.scene().find(names::kColumn);
    const RotatingMil* mil = column != nullptr ? column->get<RotatingMil>() : nullptr;
    if (std::isnan(turn) || mil == nullptr || std::abs(turn) < kAimTolerance) {
        if (finger_ == Finger::Down) {
            fingerUp();
        }
        return;
    }
    // The column turns -(axis x speed x 0.25) degrees for an axis of dx / width x scale.
    const float degreesPerUnit =
        engine_.inputState().mouseXPerCanvasWidth / kCanvasWidth * mil->turnSpeed() * 0.25f;
    if (degreesPerUnit <= 0.0f) {
        return;
    }
    const float dx = -turn / degreesPerUnit;
    if (finger_ == Finger::Up) {
        // Centre the stroke on the screen so it fits across it.
        fingerDown({std::clamp(-dx * 0.5f, -kFingerReach, kFingerReach), kFingerY});
        return;
    }
    // Varied, a stroke keeps a finger's pace in canvas units a second over frames of any
    // length, each move a random part of it.
    const float reach = settings_.variedStrokes ? kMaxStep * kFixedFramesPerSecond *
                                                      engine_.time().unscaledDeltaTime() *
                                                      (0.5f + 0.5f * strokeDice_.unit())
                                                : kMaxStep;
    const float next = fingerAt_.x + std::clamp(dx, -reach, reach);
    if (std::abs(next) > kFingerReach) {
        fingerUp();  // and the next stroke starts from the other side
        return;
    }
    fingerMove({next, kFingerY});
}

void AutoplayBot::answerOffer(const RunView& run) {
    // The skip button works once the offer menu stands in place.
    const bool menuInPlace = run.skipButton() != nullptr && UiSystem::reachable(*run.skipButton());
    if (offerAnswered_ || !menuInPlace) {
        return;
    }
    switch (settings_.ads) {
        case AdChoice::Skip:
            press(names::kSkip);
            offerAnswered_ = true;
            break;
        case AdChoice::Watch:
            if (!adWatched_) {
                press(names::kWatchAd);
                adWatched_ = true;
            }
            offerAnswered_ = true;
            break;
        case AdChoice::Wait:
            break;
    }
}

void AutoplayBot::press(const std::string& name) {
    SceneObject* o = engine_.scene().find(name);
    if (Button* b = o != nullptr ? o->get<Button>() : nullptr) {
        engine_.ui().press(*b);
    }
}

void AutoplayBot::fingerDown(Vec2 at) {
    engine_.pushPointer({PointerEvent::Kind::Down, kFinger, at});
    finger_ = Finger::Down;
    fingerAt_ = at;
}

void AutoplayBot::fingerMove(Vec2 to) {
    engine_.pushPointer({PointerEvent::Kind::Move, kFinger, to});
    fingerAt_ = to;
}

void AutoplayBot::fingerUp() {
    engine_.pushPointer({PointerEvent::Kind::Up, kFinger, fingerAt_});
    finger_ = Finger::Up;
}

std::size_t AutoplayBot::livePlatforms() const {
    const SceneObject* column = engine_.scene().find(names::kColumn);
    if (column == nullptr) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(
        column->children().begin(), column->children().end(),
        [](const SceneObject* c) { return c->compareTag("ground") && !c->destroyed(); }));
}

}  // namespace ch
