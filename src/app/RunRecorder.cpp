/*
 * Builds a replay of each run from the engine's tap calls and the ads' events. Loading the run
 * scene starts a fresh replay with a snapshot of the generator, clock, store and held input;
 * inputs then gather until the next frame call claims them, while ad events go to the frame
 * already open. The end of the scene hands the result to the store and the listener. A run that
 * cannot be a replay is marked with a reason and takes no more events, but counts as recording
 * until its scene ends.
 */
#include "app/RunRecorder.h"

#include "app/RecordedAds.h"
#include "engine/Engine.h"
#include "engine/EngineAccess.h"
#include "game/progression/StoreKeys.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/SceneId.h"
#include "platform/SceneObject.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"
#include "platform/protocol/Base64Url.h"
#include "replay/ReplayCodec.h"
#include "replay/SimulationStamp.h"
#include "replay/StateHash.h"

namespace ch {

namespace {
ReplayInput inputOf(ReplayInput::Kind kind, std::string name = {}, std::string text = {}) {
    ReplayInput in;
    in.kind = kind;
    in.name = std::move(name);
    in.text = std::move(text);
    return in;
}
}  // namespace

RunRecorder::RunRecorder(Engine& engine, RecordedAds* ads) : engine_(engine), ads_(ads) {
    engine_.setTap(this);
    if (ads_ != nullptr) {
        // Ads are numbered from 0 in the order they are made, and begin() sets the count back for
        // each run.
        ads_->setListener([this](std::uint32_t ad, ReplayOutcome::AdEvent e) { adEvent(ad, e); },
                          [this] { return adsMade_++; });
    }
}

RunRecorder::~RunRecorder() {
    if (ads_ != nullptr) {
        // Both callbacks hold this recorder's address, so they must go before it does.
        ads_->setListener(nullptr, nullptr);
    }
    // A tap that has since taken this one's place is left alone.
    if (engine_.tap() == this) {
        engine_.setTap(nullptr);
    }
}

std::vector<std::uint8_t> RunRecorder::currentFile(std::string& error) const {
    if (!recording_) {
        error = "no run is being recorded";
        return {};
    }
    if (!broken_.empty()) {
        error = broken_;
        return {};
    }
    return ReplayCodec::encode(replay_, error);
}

void RunRecorder::stop(std::string why) {
    // The first reason is kept and logged once; later calls change nothing. currentFile gives it
    // as its error.
    if (broken_.empty()) {
        broken_ = std::move(why);
        engine_.engineLog().write("replay: this run is not recorded (" + broken_ + ")");
    }
}

void RunRecorder::sceneBuilding(int index) {
    if (index == toIndex(SceneId::Run)) {
        begin();
    }
}

void RunRecorder::begin() {
    replay_ = RunReplay{};
    replay_.stamp = simulationStamp();
    ReplayStart& start = replay_.start;
    // A ticket's course seeds the generator here, before the scene's creation steps lay it.
    ticket_ = nextTicket ? nextTicket() : std::nullopt;
    if (ticket_) {
        engine_.random().seed(ticket_->seed);
        start.course = ReplayStart::Course::Seed;
        start.seed = ticket_->seed;
    } else {
        start.course = ReplayStart::Course::GeneratorState;
        start.state = engine_.random().state();
    }
    const Time& time = engine_.time();
    start.framesBefore = time.frameCount();
    start.timeScale = time.timeScale();
    start.lastGameSeconds = time.deltaTime();
    start.lastRealSeconds = time.unscaledDeltaTime();
    for (Store::Entry& e : engine_.store().entries()) {
        // The stored best replay must stay out: each new replay would otherwise carry the one
        // before it inside its own start, and grow with every best run.
        if (e.key != kInstallKey.name && e.key != kBestRunReplay.name &&
            e.key != kBestRunTicket.name && e.key != kBestRunPosted.name) {
            start.store.push_back(std::move(e));
        }
    }
    start.touches = EngineAccess::carriedTouches(engine_.inputState());
    start.deferred = EngineAccess::heldEvents(engine_.inputState());
    // Read now, since sceneEnding needs the best score from before this run to tell whether the
    // run raised it.
    bestBefore_ = read(engine_.store(), kCurrentHighScore);
    pendingInputs_ = 0;
    adsMade_ = 0;
    broken_.clear();
    recording_ = true;
    // The format's own check of the start, once: what it cannot hold is no replay.
    RunReplay probe;
    // The probe's single frame has no length, inputs or outcomes, so the check bears on the start
    // alone. It comes after broken_ is cleared, or the reason that stop() sets would be lost.
    probe.start = start;
    probe.frames.push_back({0.0f, 0, 0});
    if (std::string error; !ReplayCodec::validate(probe, error)) {
        stop(error);
    }
}

void RunRecorder::sceneEnding(int index) {
    if (!recording_ || index != toIndex(SceneId::Run)) {
        return;
    }
    // Finished refers to replay_ itself, which the next begin() overwrites, so a listener that
    // needs the replay for longer must copy it.
    const Finished finished{replay_, RunOutcome::of(engine_), stateHash(engine_), bestBefore_};
    if (broken_.empty() && !replay_.frames.empty()) {
        // A run that raised the best score leaves its replay beside it.
        if (finished.outcome.score > bestBefore_) {
            std::string error;
            const std::vector<std::uint8_t> file = ReplayCodec::encode(replay_, error);
            if (!file.empty()) {
                write(engine_.store(), kBestRunReplay, protocol::Base64Url::encode(file));
            } else {
                engine_.engineLog().write("replay: the best run is not kept (" + error + ")");
            }
        }
        // Called before the recording flag and the ticket are cleared, so ticket() and current()
        // still answer for this run inside the listener.
        if (onRunFinished) {
            onRunFinished(finished);
        }
    }
    recording_ = false;
    ticket_.reset();
}

void RunRecorder::frame(float realSeconds) {
    if (!recording_ || !broken_.empty()) {
        return;
    }
    if (replay_.frames.size() >= ReplayLimits{}.frames) {
        stop("the run is longer than a replay holds");
        return;
    }
    // Inputs lie in one flat list and each frame holds only how many are its own: two inputs
    // followed by frame(0.016) store {0.016, 2, 0}, and the count starts again from 0.
    replay_.frames.push_back({realSeconds, pendingInputs_, 0});
    pendingInputs_ = 0;
}

void RunRecorder::input(ReplayInput in) {
    if (!recording_ || !broken_.empty()) {
        return;
    }
    replay_.inputs.push_back(std::move(in));
    ++pendingInputs_;
}

void RunRecorder::adEvent(std::uint32_t ad, ReplayOutcome::AdEvent event) {
    if (!recording_ || !broken_.empty()) {
        return;
    }
    // An ad event is counted on the last frame stored, so without a frame it has no place in the
    // replay.
    if (replay_.frames.empty()) {
        stop("an ad event before the run's first frame");
        return;
    }
    replay_.outcomes.push_back({ad, event});
    ++replay_.frames.back().outcomes;
}

void RunRecorder::pointer(const PointerEvent& event) {
    ReplayInput in;
    in.pointer = event;
    input(std::move(in));
}

void RunRecorder::back() {
    input(inputOf(ReplayInput::Kind::Back));
}

void RunRecorder::hold(bool began) {
    input(inputOf(began ? ReplayInput::Kind::HoldBegan : ReplayInput::Kind::HoldEnded));
}

void RunRecorder::text(std::string_view utf8) {
    input(inputOf(ReplayInput::Kind::Text, {}, std::string(utf8)));
}

void RunRecorder::key(bool enter) {
    input(inputOf(enter ? ReplayInput::Kind::Enter : ReplayInput::Kind::Backspace));
}

void RunRecorder::press(const Button& button) {
    // Widgets are recorded by their object's name, as a pointer would mean nothing in another
    // process.
    input(inputOf(ReplayInput::Kind::Press, button.object().name()));
}

void RunRecorder::choose(const Dropdown& dropdown, int index) {
    ReplayInput in = inputOf(ReplayInput::Kind::Choose, dropdown.object().name());
    in.index = index;
    input(std::move(in));
}

void RunRecorder::slide(const Slider& slider, float value) {
    ReplayInput in = inputOf(ReplayInput::Kind::Slide, slider.object().name());
    in.value = value;
    input(std::move(in));
}

void RunRecorder::type(const TextEntry& entry, std::string_view utf8) {
    input(inputOf(ReplayInput::Kind::Type, entry.object().name(), std::string(utf8)));
}

}  // namespace ch
