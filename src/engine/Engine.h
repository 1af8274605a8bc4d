#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Inset.h"
#include "engine/Overlay.h"
#include "engine/SimulationTap.h"
#include "engine/log/EngineLog.h"
#include "engine/physics/FixedSteps.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/EngineScene.h"
#include "engine/ui/PauseScreen.h"
#include "engine/ui/UiSystem.h"
#include "platform/AudioOut.h"
#include "platform/EffectsOut.h"
#include "platform/Game.h"
#include "platform/Haptics.h"
#include "platform/HttpClient.h"
#include "platform/Input.h"
#include "platform/PhysicsSettings.h"
#include "platform/Random.h"
#include "platform/RenderSettings.h"
#include "platform/RewardedAds.h"
#include "platform/RunRecords.h"
#include "platform/SecureRandom.h"
#include "platform/Store.h"
#include "platform/Time.h"

namespace ch {

/// Fills a new scene with its objects (src/content). The engine runs the creation steps after.
using SceneBuilder = std::function<void(int index, Scene& scene)>;

/// Draws a frame (frame step 8): the scene, then the overlays' shapes.
class Presenter {
  public:
    virtual ~Presenter() = default;
    /// Step 8, before present(): what the presenter shows on its own moves on by the frame's
    /// `gameSeconds` (particles). Not called in frames an overlay holds.
    virtual void advance(float gameSeconds) { (void)gameSeconds; }
    virtual void present(EngineScene& scene, const OverlayDraw& overlays) = 0;
    /// A new scene is about to be built: whatever the presenter keeps of the old one goes
    /// (bursts in the air, trails' paths).
    virtual void sceneChanged() {}
};

/// The services an engine runs with. Missing optional ones are replaced by silent ones (no
/// sound, no particles drawn, no ads); the store and the web client are required.
struct EngineServices {
    std::unique_ptr<Store> store;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<RewardedAds> ads;
    std::unique_ptr<AudioOut> audio;
    std::unique_ptr<EffectsOut> effects;
    /// Missing: the device's own motor (DeviceHaptics).
    std::unique_ptr<Haptics> haptics;
    /// Missing: the operating system's source.
    std::unique_ptr<SecureRandom> secureRandom;
    /// Missing: none (no ticket, no replay, nothing to watch).
    std::unique_ptr<RunRecords> records;
};

struct EngineOptions {
    Config config;
    SystemLanguage language = SystemLanguage::English;
    std::uint64_t seed = 1;
    /// Scene indices that exist (0 to 4).
    int sceneCount = 5;
    /// The click of a control an overlay draws itself (the scenes' buttons carry their own);
    /// none: silent.
    std::shared_ptr<const SoundClip> controlSound;
};

/// Owns the services and the loaded scene, and runs frames in the one fixed order:
///  1 time, 2 input, 3 physics steps with contact handlers, 4 user-interface input,
///  5 frame steps, 6 timed tasks (web replies and ad events first), 7 after-frame steps,
///  8 effects move on, then drawing, 9 destruction and the scene change.
/// The window, the headless runner, the autoplay bot and the scenario runner all drive it.
class Engine final : public Game {
  public:
    Engine(EngineServices services, SceneBuilder builder, EngineLog& log, EngineOptions options);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Game
    Time& time() override { return time_; }
    const Input& input() const override { return input_; }
    Store& store() override { return *services_.store; }
    Log& log() override { return log_; }
    Random& random() override { return random_; }
    SystemLanguage language() const override { return options_.language; }
    void setLanguage(SystemLanguage language) override { options_.language = language; }
    /// The display language as it stands, for the engine's own words (the pause screen, the
    /// saving notice), which follow a change at once.
    const SystemLanguage& displayLanguage() const { return options_.language; }
    RenderSettings& render() override { return render_; }
    PhysicsSettings& physics() override { return physicsSettings_; }
    HttpClient& http() override { return *services_.http; }
    RewardedAds& ads() override { return *services_.ads; }
    AudioOut& audio() override { return *services_.audio; }
    EffectsOut& effects() override { return *services_.effects; }
    Haptics& haptics() override { return *services_.haptics; }
    SecureRandom& secureRandom() override { return *services_.secureRandom; }
    const Config& config() const override { return options_.config; }
    RunRecords& records() override { return *services_.records; }
    Scene& scene() override { return *scene_; }
    int sceneIndex() const override { return scene_ ? scene_->index() : -1; }
    void loadScene(int index) override;
    void quit() override { quitRequested_ = true; }
    void pause() override { pause_.pause(); }
    void setRunLive(bool on) override;
    void setPauseMenu(std::function<void()> leave) override { pause_.setMenu(std::move(leave)); }
    void setPauseSettings(std::vector<PauseSetting> rows) override {
        pause_.setSettings(std::move(rows));
    }

    /// The window started or ended holding the game (hidden, without the focus).
    void holdBegan();
    void holdEnded();
    /// The back key (Escape, a phone's back button): the pause screen's when it shows (it
    /// resumes), nothing while another overlay covers the game, else the user interface's (see
    /// BackKey), in the next frame's step 4.
    void back();
    const PauseScreen& pauseScreen() const { return pause_; }

    /// Builds and starts scene `index` now (the first scene; later changes go through
    /// loadScene and happen at the end of a frame). Indices outside 0..sceneCount-1 are refused.
    bool startScene(int index);
    /// Runs one frame of `realSeconds`. While an overlay covers the game, only the overlays
    /// advance (and the frame is drawn); game time stands still.
    void frame(float realSeconds);
    /// Frames whose game part ran (held frames not counted).
    std::int64_t gameFrames() const { return time_.frameCount(); }
    bool quitRequested() const { return quitRequested_; }
    /// A change asked for and not yet made, or -1.
    int pendingScene() const { return pendingScene_; }

    /// Pointer events for the next frame (canvas units).
    void pushPointer(const PointerEvent& event) {
        if (tap_ != nullptr && !inset_) {
            tap_->pointer(event);
        }
        pointerEvents_.push_back(event);
    }
    /// Hears what enters the simulation and the scenes' beginnings and ends (none: nobody). The
    /// tap must outlive the engine or be taken away first.
    void setTap(SimulationTap* tap) {
        tap_ = tap;
        ui_.setTap(tap);
    }
    SimulationTap* tap() const { return tap_; }
    UiSystem& ui() { return ui_; }
    Input& inputState() { return input_; }
    EngineScene& currentScene() { return *scene_; }
    EngineLog& engineLog() { return log_; }
    PhysicsWorld& physicsWorld() { return *physicsWorld_; }
    RenderSettings& renderSettings() { return render_; }

    /// Shows `inset` in place of the game from the next frame on, until its frame() says it is
    /// over: meanwhile the game is held whole (no frame of it runs, its tap hears nothing of
    /// these frames) and the pointer and the back key are the inset's. A second replaces the
    /// first.
    void showInset(std::unique_ptr<Inset> inset);
    bool insetShown() const { return inset_ != nullptr; }

    void setPresenter(Presenter* presenter) { presenter_ = presenter; }
    void addOverlay(Overlay& overlay);
    void removeOverlay(Overlay& overlay);
    bool covered() const;

    /// Called after every scene change with the new index (timing, the bot).
    std::function<void(int)> onSceneStarted;
    /// Real seconds the last scene change took: tearing the old scene down, building the new one
    /// and running its creation steps.
    double lastSceneChangeSeconds() const { return lastSceneChangeSeconds_; }

    /// Where the last game frame's real time went, in microseconds, step by step (the
    /// benchmarks' breakdown of a frame; a held frame leaves it as it was).
    struct FrameBreakdown {
        float physics = 0.0f;  ///< step 3, the contacts' handlers included
        int physicsSteps = 0;
        float ui = 0.0f;          ///< step 4
        float steps = 0.0f;       ///< step 5
        float tasks = 0.0f;       ///< step 6: web replies, overlays, timed tasks
        float afterSteps = 0.0f;  ///< step 7
        float drawing = 0.0f;     ///< step 8
        float endOfFrame = 0.0f;  ///< step 9, a scene change included
    };
    const FrameBreakdown& lastFrameBreakdown() const { return breakdown_; }

  private:
    /// A frame of the inset instead of the game's.
    void insetFrame(float realSeconds);
    int stepPhysics();
    /// A frame while a full-screen overlay covers the game: only the overlays and the web move.
    void heldFrame(float realSeconds, const std::vector<PointerEvent>& events);
    /// Draws the scene with the overlays over it.
    void present();
    void dispatch(const ContactPair& pair);
    void switchScene();
    void installScene(int index);

    EngineServices services_;
    SceneBuilder builder_;
    EngineLog& log_;
    EngineOptions options_;
    Time time_;
    Input input_;
    Random random_;
    RenderSettings render_;
    PhysicsSettings physicsSettings_;
    UiSystem ui_;
    std::unique_ptr<EngineScene> scene_;
    std::unique_ptr<PhysicsWorld> physicsWorld_;
    std::vector<PointerEvent> pointerEvents_;
    std::vector<Overlay*> overlays_;
    // Lists a frame fills again each time; kept, so that a steady frame allocates nothing.
    std::vector<PointerEvent> frameEvents_;
    std::vector<Overlay*> frameOverlays_;
    std::vector<ContactPair> frameContacts_;
    std::vector<Behaviour*> contactListeners_;
    Presenter* presenter_ = nullptr;
    SimulationTap* tap_ = nullptr;
    std::unique_ptr<Inset> inset_;
    FixedSteps physicsSteps_;
    double lastSceneChangeSeconds_ = 0.0;
    FrameBreakdown breakdown_;
    int pendingScene_ = -1;
    bool quitRequested_ = false;
    PauseScreen pause_;
    bool runLive_ = false;
};

}  // namespace ch
