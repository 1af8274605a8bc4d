#include "engine/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/EngineAccess.h"
#include "engine/ads/NoFillAds.h"
#include "engine/haptics/DeviceHaptics.h"
#include "engine/secure/SystemSecureRandom.h"
#include "platform/Behaviour.h"
#include "platform/Collider.h"
#include "platform/RigidBody.h"

namespace ch {

namespace {
class SilentAudio final : public AudioOut {
  public:
    void play(const SoundClip&, float) override {}
    void playMusic(std::shared_ptr<const SoundClip>) override {}
    void setLevels(float, float) override {}
};
class SilentEffects final : public EffectsOut {
  public:
    void play(const ParticleEffect&, Vec3, Quat) override {}
};
class NoRecords final : public RunRecords {
  public:
    void expectTicket(std::shared_ptr<const HttpReply>, protocol::Board board) override {
        board_ = board;
    }
    bool takesTickets() const override { return false; }
    protocol::Board runBoard() const override { return board_; }
    std::string ticketText() const override { return {}; }
    std::string replayText() const override { return {}; }
    bool watch(std::string_view) override { return false; }

  private:
    protocol::Board board_ = protocol::Board::AllTime;
};

}  // namespace

Engine::Engine(EngineServices services, SceneBuilder builder, EngineLog& log, EngineOptions options)
    : services_(std::move(services)),
      builder_(std::move(builder)),
      log_(log),
      options_(std::move(options)),
      random_(options_.seed),
      pause_(displayLanguage()) {
    addOverlay(pause_);
    if (!services_.audio) {
        services_.audio = std::make_unique<SilentAudio>();
    }
    if (!services_.effects) {
        services_.effects = std::make_unique<SilentEffects>();
    }
    if (!services_.ads) {
        auto noFill = std::make_unique<NoFillAds>();
        addOverlay(*noFill);
        services_.ads = std::move(noFill);
    }
    if (!services_.records) {
        services_.records = std::make_unique<NoRecords>();
    }
    if (!services_.haptics) {
        services_.haptics = std::make_unique<DeviceHaptics>();
    }
    if (!services_.secureRandom) {
        services_.secureRandom = std::make_unique<SystemSecureRandom>(log_);
    }
}

Engine::~Engine() {
    // The scene's tasks and behaviours may still talk to the services while they end.
    physicsWorld_.reset();
    scene_.reset();
}

void Engine::loadScene(int index) {
    if (index < 0 || index >= options_.sceneCount) {
        log_.report("scene " + std::to_string(index) + " does not exist; staying in scene " +
                    std::to_string(sceneIndex()));
        return;
    }
    pendingScene_ = index;
}

bool Engine::startScene(int index) {
    if (index < 0 || index >= options_.sceneCount) {
        return false;
    }
    installScene(index);
    return true;
}

void Engine::installScene(int index) {
    const auto began = std::chrono::steady_clock::now();
    if (scene_ && tap_ != nullptr) {
        tap_->sceneEnding(scene_->index());
    }
    if (presenter_ != nullptr) {
        presenter_->sceneChanged();
    }
    ui_.reset();
    pause_.clear();
    setRunLive(false);
    physicsWorld_.reset();
    scene_.reset();
    EngineAccess::resetSceneClock(time_);
    physicsSteps_.reset();
    scene_ = std::make_unique<EngineScene>(*this, index);
    physicsWorld_ = std::make_unique<PhysicsWorld>();
    scene_->addListener(*physicsWorld_);
    scene_->addListener(ui_);
    render_.setSky(nullptr);
    if (tap_ != nullptr) {
        tap_->sceneBuilding(index);
    }
    if (builder_) {
        builder_(index, *scene_);
    }
    scene_->start();
    lastSceneChangeSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (onSceneStarted) {
        onSceneStarted(index);
    }
}

void Engine::setRunLive(bool on) {
    runLive_ = on;
    pause_.setCounts(on);
}

void Engine::holdBegan() {
    if (tap_ != nullptr) {
        tap_->hold(true);
    }
    // Beneath a video the video has the game; it goes on as it was.
    if (runLive_ && !covered()) {
        pause_.holdBegan();
    }
}

void Engine::holdEnded() {
    if (tap_ != nullptr) {
        tap_->hold(false);
    }
    pause_.holdEnded();
}

void Engine::back() {
    if (inset_) {
        inset_->back();
        return;
    }
    if (tap_ != nullptr) {
        tap_->back();
    }
    if (pause_.covering()) {
        pause_.back();
    } else if (!covered()) {
        ui_.key(UiSystem::Key::Back);
    }
}

void Engine::addOverlay(Overlay& overlay) {
    overlays_.push_back(&overlay);
}

void Engine::removeOverlay(Overlay& overlay) {
    std::erase(overlays_, &overlay);
}

bool Engine::covered() const {
    return std::any_of(overlays_.begin(), overlays_.end(),
                       [](const Overlay* o) { return o->covering(); });
}

void Engine::frame(float realSeconds) {
    if (!scene_) {
        return;
    }
    if (inset_) {
        insetFrame(realSeconds);
        return;
    }
    if (tap_ != nullptr) {
        tap_->frame(realSeconds);
    }
    // The events pushed until now are this frame's; those pushed from here on the next one's.
    frameEvents_.clear();
    frameEvents_.swap(pointerEvents_);
    const std::vector<PointerEvent>& events = frameEvents_;

    if (covered()) {
        heldFrame(realSeconds, events);
        return;
    }

    // Microseconds since the last lap (or the lap clock's start).
    auto lap = [clock = std::chrono::steady_clock::now()]() mutable {
        const auto now = std::chrono::steady_clock::now();
        const float us = std::chrono::duration<float, std::micro>(now - clock).count();
        clock = now;
        return us;
    };
    FrameBreakdown& times = breakdown_;
    // 1. Time.
    EngineAccess::beginFrame(time_, realSeconds);
    // 2. Input.
    input_.update(events);
    // 3. Physics.
    lap();
    times.physicsSteps = stepPhysics();
    times.physics = lap();
    // 4. User-interface input.
    ui_.process(*scene_, events);
    times.ui = lap();
    // 5. Frame steps.
    // Behaviours added during a step get their first steps in the next frame.
    const auto& behaviours = scene_->behaviours();
    const std::size_t count = behaviours.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours[i];
        if (b != nullptr && EngineAccess::wantsFrame(*b) && b->isLive()) {
            b->onFrame();
        }
    }
    times.steps = lap();
    // 6. Web replies and ad events complete, then the timed tasks resume.
    EngineAccess::poll(*services_.http);
    frameOverlays_.assign(overlays_.begin(), overlays_.end());
    for (Overlay* o : frameOverlays_) {
        o->update(realSeconds, {});
    }
    scene_->tasks().resumePass(time_.deltaTime(), time_.frameCount());
    times.tasks = lap();
    // 7. After-frame steps.
    const std::size_t afterCount = behaviours.size();
    for (std::size_t i = 0; i < afterCount; ++i) {
        Behaviour* b = behaviours[i];
        if (b != nullptr && EngineAccess::wantsAfterFrame(*b) && b->isLive()) {
            b->onAfterFrame();
        }
    }
    times.afterSteps = lap();
    // 8. Effects move on by the frame's game time, then drawing.
    if (presenter_ != nullptr) {
        presenter_->advance(time_.deltaTime());
        present();
    }
    times.drawing = lap();
    // 9. End of frame.
    scene_->endOfFrame();
    if (pendingScene_ >= 0) {
        switchScene();
    }
    times.endOfFrame = lap();
}

void Engine::showInset(std::unique_ptr<Inset> inset) {
    inset_ = std::move(inset);
    // What the presenter keeps of the game's scene (trails, bursts) is not the inset's.
    if (presenter_ != nullptr) {
        presenter_->sceneChanged();
    }
}

void Engine::insetFrame(float realSeconds) {
    frameEvents_.clear();
    frameEvents_.swap(pointerEvents_);
    const bool more = inset_->frame(realSeconds, frameEvents_);
    if (presenter_ != nullptr) {
        OverlayDraw draw;
        inset_->draw(draw);
        presenter_->present(inset_->scene(), draw);
    }
    if (more) {
        return;
    }
    inset_.reset();
    if (presenter_ != nullptr) {
        presenter_->sceneChanged();
    }
    // Fingers the game knew went up on the inset: they are gone for the game too, by events it
    // hears (and a recorded run holds) before its next frame.
    for (const Touch& t : EngineAccess::carriedTouches(input_)) {
        pushPointer({PointerEvent::Kind::Cancel, t.fingerId, t.position});
    }
}

void Engine::heldFrame(float realSeconds, const std::vector<PointerEvent>& events) {
    // A full-screen overlay holds the game as a phone app is held beneath one: no game time, no
    // input for the game; web transfers still move along in the background. A copy: an
    // overlay's update may add or remove overlays.
    frameOverlays_.assign(overlays_.begin(), overlays_.end());
    for (Overlay* o : frameOverlays_) {
        o->update(realSeconds, o->covering() ? std::span<const PointerEvent>(events)
                                             : std::span<const PointerEvent>());
        if (o->takePress() && options_.controlSound != nullptr) {
            services_.audio->play(*options_.controlSound, 1.0f);
        }
    }
    EngineAccess::poll(*services_.http);
    input_.clear();
    // A change of scene asked for from the overlay that held the game (the pause screen's MENU)
    // comes now, before any more of the old scene's game runs or shows.
    if (pendingScene_ >= 0 && !covered()) {
        scene_->endOfFrame();
        switchScene();
    }
    if (presenter_ != nullptr) {
        present();
    }
}

void Engine::present() {
    OverlayDraw draw;
    for (const Overlay* o : overlays_) {
        o->draw(draw);
    }
    presenter_->present(*scene_, draw);
}

int Engine::stepPhysics() {
    const int steps = physicsSteps_.take(time_.deltaTime());
    for (int i = 0; i < steps; ++i) {
        physicsWorld_->step(physicsSettings_, PhysicsSettings::kStep);
        // Copy: a handler may add or remove colliders, which changes the world's list.
        frameContacts_.assign(physicsWorld_->entered().begin(), physicsWorld_->entered().end());
        for (const ContactPair& p : frameContacts_) {
            dispatch(p);
        }
    }
    return steps;
}

void Engine::dispatch(const ContactPair& pair) {
    auto deliver = [&](Collider& self, Collider& other) {
        // The collider's own object hears of it, and the object of the body it belongs to.
        SceneObject* receivers[2] = {&self.object(), nullptr};
        for (SceneObject* o = self.object().parent(); o != nullptr; o = o->parent()) {
            if (o->get<RigidBody>() != nullptr) {
                receivers[1] = o;
                break;
            }
        }
        for (SceneObject* receiver : receivers) {
            if (receiver == nullptr || receiver->destroyed()) {
                continue;
            }
            // Copy the list: a handler may add components to the object.
            contactListeners_.clear();
            for (const auto& c : receiver->components()) {
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                    contactListeners_.push_back(b);
                }
            }
            for (Behaviour* b : contactListeners_) {
                if (!b->isLive()) {
                    continue;
                }
                if (pair.trigger) {
                    b->onTriggerEnter(other.object());
                } else {
                    b->onCollisionEnter(other.object());
                }
            }
        }
    };
    deliver(*pair.first, *pair.second);
    deliver(*pair.second, *pair.first);
}

void Engine::switchScene() {
    const int index = pendingScene_;
    pendingScene_ = -1;
    installScene(index);
}

}  // namespace ch
