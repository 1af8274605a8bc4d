/*
 * Drives an engine through a recorded run: begin() restores the recorded starting state and starts
 * the run scene, then each step() feeds one frame's inputs, tells the ad service which frame is
 * due and advances the engine. The run ends when its scene ends, possibly inside a step, or when
 * the recorded frames run out; both paths meet in finish(), which samples score, loss and state
 * hash once. An input naming a missing widget does not stop playback but is kept for unfit().
 */
#include "replay/ReplayPlayer.h"

#include "engine/Engine.h"
#include "engine/EngineAccess.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/SceneId.h"
#include "platform/SceneObject.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"
#include "replay/ReplayedAds.h"
#include "replay/RunOutcome.h"
#include "replay/StateHash.h"

namespace ch {

namespace {
// Null both when the scene has no object of that name and when the object carries no Widget, so
// callers treat the two alike.
template <class Widget>
Widget* widgetNamed(Engine& engine, const std::string& name) {
    SceneObject* o = engine.scene().find(name);
    return o != nullptr ? o->get<Widget>() : nullptr;
}
}  // namespace

ReplayPlayer::ReplayPlayer(Engine& engine, const RunReplay& replay, ReplayedAds& ads)
    : engine_(engine), replay_(replay), ads_(ads) {}

ReplayPlayer::~ReplayPlayer() {
    // Another tap may have taken this one's place, so only its own registration is cleared.
    if (engine_.tap() == this) {
        engine_.setTap(nullptr);
    }
}

void ReplayPlayer::begin() {
    // Generator, clock and fingers are all set before startScene(), so whatever the scene draws or
    // reads while starting already comes from the recorded state.
    const ReplayStart& start = replay_.start;
    if (start.course == ReplayStart::Course::Seed) {
        engine_.random().seed(start.seed);
    } else {
        engine_.random().setState(start.state);
    }
    EngineAccess::restoreClock(engine_.time(), start.framesBefore, start.timeScale,
                               start.lastGameSeconds, start.lastRealSeconds);
    EngineAccess::restoreInput(engine_.inputState(), start.touches, start.deferred);
    engine_.setTap(this);
    started_ = true;
    engine_.startScene(toIndex(SceneId::Run));
}

std::string ReplayPlayer::unfit() const {
    // A missing widget is reported ahead of an ad mismatch, even when the mismatch came first.
    return unfit_.empty() ? ads_.inconsistent() : unfit_;
}

void ReplayPlayer::applyInput(const ReplayInput& in) {
    using Kind = ReplayInput::Kind;
    // Keeps only the first missing name; the input itself is skipped and the frame goes on.
    auto missing = [this, &in] {
        if (unfit_.empty()) {
            unfit_ = "the run has no widget named \"" + in.name + "\"";
        }
    };
    switch (in.kind) {
        case Kind::Pointer:
            engine_.pushPointer(in.pointer);
            break;
        case Kind::Text:
            engine_.ui().textInput(in.text);
            break;
        case Kind::Backspace:
            engine_.ui().key(UiSystem::Key::Backspace);
            break;
        case Kind::Enter:
            engine_.ui().key(UiSystem::Key::Enter);
            break;
        case Kind::Back:
            engine_.back();
            break;
        case Kind::HoldBegan:
            engine_.holdBegan();
            break;
        case Kind::HoldEnded:
            engine_.holdEnded();
            break;
        case Kind::Press:
            if (Button* b = widgetNamed<Button>(engine_, in.name)) {
                engine_.ui().press(*b);
            } else {
                missing();
            }
            break;
        case Kind::Choose:
            if (Dropdown* d = widgetNamed<Dropdown>(engine_, in.name)) {
                engine_.ui().choose(*d, in.index);
            } else {
                missing();
            }
            break;
        case Kind::Slide:
            if (Slider* s = widgetNamed<Slider>(engine_, in.name)) {
                engine_.ui().slide(*s, in.value);
            } else {
                missing();
            }
            break;
        case Kind::Type:
            if (TextEntry* t = widgetNamed<TextEntry>(engine_, in.name)) {
                engine_.ui().type(*t, in.text);
            } else {
                missing();
            }
            break;
    }
}

bool ReplayPlayer::step() {
    if (finished_ || !started_) {
        return false;
    }
    // Reached only by a replay without frames, since the step() that plays the last frame already
    // finishes the run.
    if (frame_ >= replay_.frames.size()) {
        finish();
        return false;
    }
    const ReplayFrame& f = replay_.frames[frame_];
    // input_ runs on across frames: with counts of 2, 0 and 1, the third frame takes inputs[2].
    // The counts must not add up to more than the list holds.
    for (std::uint32_t i = 0; i < f.inputs; ++i) {
        applyInput(replay_.inputs[input_++]);
    }
    ads_.beginFrame(frame_);
    const std::int64_t gameFramesBefore = engine_.gameFrames();
    engine_.frame(f.seconds);
    ++frame_;
    ending_.realSeconds += f.seconds;
    // A held frame leaves gameFrames() unchanged, so it adds to the real seconds only.
    if (engine_.gameFrames() != gameFramesBefore) {
        ending_.gameSeconds += engine_.time().deltaTime();
    }
    // When the scene ended during this step, finish() ran before ++frame_ and left this frame out.
    // A run ending in frame index 9 is first noted as 9 frames, then set to 10 here.
    if (finished_) {
        ending_.frames = frame_;
    } else if (frame_ == replay_.frames.size()) {
        finish();
    }
    return true;
}

void ReplayPlayer::playToEnd() {
    while (step()) {
    }
}

void ReplayPlayer::finish() {
    // The first ending stands: a later call would read whatever scene has replaced the run.
    if (finished_) {
        return;
    }
    const RunOutcome run = RunOutcome::of(engine_);
    ending_.score = run.score;
    ending_.lost = run.lost;
    ending_.stateHash = stateHash(engine_);
    ending_.frames = frame_;
    finished_ = true;
}

void ReplayPlayer::sceneEnding(int index) {
    // The run's own scene ends: its state is read before the next scene replaces it.
    if (index == toIndex(SceneId::Run) && started_ && !finished_) {
        finish();
    }
}

}  // namespace ch
