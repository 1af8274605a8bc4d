// What the engine tells the presenter, and when: effects move on by the frame's game time just
// before the frame is drawn (not while an overlay holds the game), and a scene change is
// announced before the new scene is built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/Behaviour.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

class RecordingPresenter final : public Presenter {
  public:
    explicit RecordingPresenter(std::vector<std::string>& trace) : trace_(trace) {}
    void advance(float gameSeconds) override {
        trace_.push_back("advance " + std::to_string(std::lround(gameSeconds * 600.0f)));
    }
    void present(EngineScene& scene, const OverlayDraw&) override {
        trace_.push_back("present " + std::to_string(scene.index()));
    }
    void sceneChanged() override { trace_.push_back("sceneChanged"); }

  private:
    std::vector<std::string>& trace_;
};

class AfterFrameProbe final : public Behaviour {
  public:
    explicit AfterFrameProbe(std::vector<std::string>& trace) : trace_(trace) {}
    void onAfterFrame() override { trace_.push_back("after"); }

  private:
    std::vector<std::string>& trace_;
};

class Cover final : public Overlay {
  public:
    bool on = false;
    bool covering() const override { return on; }
    void update(float, std::span<const PointerEvent>) override {}
    void draw(OverlayDraw&) const override {}
};

TEST(Presenter, EffectsMoveOnBeforeDrawingAndAreToldOfSceneChanges) {
    std::vector<std::string> trace;
    test::TestWorld world([&](int index, Scene& scene) {
        trace.push_back("build " + std::to_string(index));
        scene.create("probe").add<AfterFrameProbe>(trace);
    });
    RecordingPresenter presenter(trace);
    world.engine().setPresenter(&presenter);
    Cover cover;
    world.engine().addOverlay(cover);
    world.start(1);
    world.frames(1);
    // Held: drawn, but nothing moves on.
    cover.on = true;
    world.frames(1);
    cover.on = false;
    world.engine().loadScene(3);
    world.frames(1);
    world.engine().removeOverlay(cover);
    world.engine().setPresenter(nullptr);

    // A frame of 1/60 s moves effects on by 10 six-hundredths of a second.
    const std::vector<std::string> expected = {
        "sceneChanged", "build 1",    "after",     "advance 10",   "present 1", "present 1",
        "after",        "advance 10", "present 1", "sceneChanged", "build 3",
    };
    EXPECT_EQ(trace, expected);
}

}  // namespace
}  // namespace ch
