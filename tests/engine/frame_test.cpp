/*
 * Pins down the order of work inside one engine frame and what is put off to its end. Probe
 * objects append each callback to a trace that the test owns, and the test compares the trace with
 * the expected sequence. The other cases check that destroyed objects and scene changes wait for
 * the end of the frame, and that template copies get their name, tag and collider and follow their
 * parent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Collider.h"
#include "platform/RigidBody.h"
#include "platform/Widget.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// Writes every step it is given into one shared trace.
class Probe : public Behaviour {
  public:
    Probe(std::vector<std::string>& trace, std::string name)
        : trace_(trace), name_(std::move(name)) {}
    void onCreate() override {
        trace_.push_back(name_ + ".create");
        // The task runs up to its first wait and records nothing yet, so the trace after the start
        // holds just the create entries.
        start(loop());
    }
    void onFrame() override { trace_.push_back(name_ + ".frame"); }
    void onAfterFrame() override { trace_.push_back(name_ + ".after"); }
    void onCollisionEnter(SceneObject& other) override {
        trace_.push_back(name_ + ".collision:" + other.name());
    }
    Task loop() {
        while (true) {
            co_await nextFrame();
            trace_.push_back(name_ + ".task");
        }
    }

  private:
    // Held by reference: the vector must outlive the world, which is why the test declares it
    // first.
    std::vector<std::string>& trace_;
    std::string name_;
};

// Each phase goes through both probes before the next begins: contacts, then clicks, onFrame,
// tasks, onAfterFrame. Within a phase the order is that of creation, so "b" on the ball comes
// before "a".
TEST(Frame, StepsRunInTheEngineOrder) {
    std::vector<std::string> trace;
    test::TestWorld world([&](int, Scene& scene) {
        auto& ui = scene.create("Canvas");
        ui.add<Canvas>();
        auto& button = scene.create("ping", &ui);
        button.add<Button>().onClick([&] { trace.push_back("button"); });
        // A ball resting on a floor: its first contact comes in the first physics step.
        auto& floor = scene.create("Floor");
        // The sizes are half extents: the floor's top is at -0.25 + 0.25 = 0, just where the ball
        // of radius 0.5 centred at 0.5 touches it.
        floor.add<Collider>(Collider::boxShape({5, 0.25f, 5}));
        floor.setPosition({0, -0.25f, 0});
        auto& ball = scene.create("Ball");
        ball.add<RigidBody>();
        ball.add<Collider>(Collider::sphereShape(0.5f));
        ball.setPosition({0, 0.5f, 0});
        ball.add<Probe>(trace, "b");
        scene.create("A").add<Probe>(trace, "a");
    });
    world.start();
    EXPECT_EQ(trace, (std::vector<std::string>{"b.create", "a.create"}));
    trace.clear();
    world.press("ping");
    // Two frames of 1/60 s: the first physics step (0.02 s) comes in the second one.
    world.frames(1);
    // Drops the first frame's entries. After two frames 0.033 s have passed, enough for one step
    // of 0.02 s, so the contact shows in the second trace.
    trace.clear();
    world.press("ping");
    world.frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"b.collision:Floor", "button", "b.frame", "a.frame",
                                               "b.task", "a.task", "b.after", "a.after"}));
}

TEST(Frame, DestructionWaitsForTheEndOfTheFrameAndSceneChangesCollapse) {
    int built = 0;
    test::TestWorld world([&](int, Scene& scene) {
        ++built;
        scene.create("Doomed");
    });
    world.start(2);
    SceneObject& doomed = world.object("Doomed");
    doomed.destroy();
    // Lookup by name stops finding the object at once, although its memory lasts until the frame
    // ends.
    EXPECT_EQ(world.scene().find("Doomed"), nullptr);
    EXPECT_EQ(doomed.name(), "Doomed");  // still readable until the frame ends
    world.engine().loadScene(3);
    world.engine().loadScene(4);
    world.frames(1);
    // One build for scene 2 and one for scene 4: the later request replaced the one for scene 3
    // before it was built.
    EXPECT_EQ(built, 2);
    EXPECT_EQ(world.engine().sceneIndex(), 4);
    // Asking for scene 7 leaves the current scene in place.
    world.engine().loadScene(7);
    world.frames(1);
    EXPECT_EQ(world.engine().sceneIndex(), 4);
}

TEST(Frame, TemplatesAreCopiedUnderTheirNameWithClone) {
    ObjectTemplate token("Jetpack", [](SceneObject& o) {
        o.setTag("token");
        o.add<Collider>(Collider::boxShape({0.5f, 0.5f, 0.5f}, true));
    });
    test::TestWorld world([&](int, Scene& scene) { scene.create("Column"); });
    world.start();
    SceneObject& copy =
        world.scene().instantiate(token, {0, 2.84f, 12.5f}, eulerDegrees(-90, 90, 0));
    EXPECT_EQ(copy.name(), "Jetpack(Clone)");
    EXPECT_EQ(copy.tag(), "token");
    EXPECT_NE(copy.get<Collider>(), nullptr);
    copy.setParent(&world.object("Column"));
    // Half a turn mirrors the height about the pivot: 2.84 is 5.5 above -2.66, so the copy ends
    // 5.5 below it, at -8.16.
    world.object("Column").rotateAround({0, -2.66f, 0}, {0, 0, 1}, 180);
    EXPECT_NEAR(copy.position().y, -8.16f, 1e-4f);
}

}  // namespace
}  // namespace ch
