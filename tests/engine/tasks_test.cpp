#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tasks/TaskScheduler.h"
#include "platform/Behaviour.h"
#include "platform/Time.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// Records what its tasks do, frame by frame.
class Recorder : public Behaviour {
  public:
    std::vector<std::string> events;
    std::string at(const std::string& what) {
        return what + "@" + std::to_string(game().time().frameCount());
    }

    // The name is taken by value so that the coroutine keeps its own copy across the wait; a
    // reference to a temporary would dangle by then.
    Task waitThen(float seconds, std::string name) {
        co_await wait(seconds);
        events.push_back(at(name));
    }
    Task repeating(float seconds) {
        co_await wait(seconds);
        events.push_back(at("tick"));
        // Starts its successor and then finishes, so one instance is alive at a time instead of a
        // growing chain.
        start(repeating(seconds));
    }
    Task stopsItsOwner() {
        events.push_back(at("before"));
        // Stopping does not cut off the running body: it goes on to its next co_await and is never
        // resumed from there.
        stopAllTasks();
        events.push_back(at("still running"));
        co_await nextFrame();
        events.push_back(at("never"));
    }
};

struct TaskFixture : ::testing::Test {
    Recorder* recorder = nullptr;
    test::TestWorld world{
        [this](int, Scene& scene) { recorder = &scene.create("Recorder").add<Recorder>(); }};
    TaskFixture() { world.start(); }
};

TEST_F(TaskFixture, ZeroWaitResumesInTheNextFrame) {
    world.frames(1);  // frame 1
    recorder->start(recorder->waitThen(0.0f, "zero"));
    // Even a wait of zero suspends, so nothing is noted before another frame runs.
    EXPECT_TRUE(recorder->events.empty());
    world.frames(2);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"zero@2"});
}

TEST_F(TaskFixture, WaitsCountScaledGameTime) {
    // Half a game second at scale 1.4 and 1/60 s frames: 0.5 / (1.4 / 60) = 21.4 frames.
    world.game().time().setTimeScale(1.4f);
    recorder->start(recorder->waitThen(0.5f, "half"));
    // 21 frames give 21 * 1.4 / 60 = 0.49 game seconds, just short of the half; the 22nd brings
    // 0.513.
    world.frames(21);
    EXPECT_TRUE(recorder->events.empty());
    world.frames(1);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"half@22"});
}

TEST_F(TaskFixture, ARepeatingTaskKeepsExactlyOneInstance) {
    recorder->start(recorder->repeating(0.1f));
    world.frames(60);
    EXPECT_EQ(world.engine().currentScene().tasks().liveCount(*recorder), 1u);
    // A wait of 0.1 s takes six frames of 1/60 s, so 60 frames hold ten ticks.
    EXPECT_EQ(recorder->events.size(), 10u);
}

TEST_F(TaskFixture, StoppingEndsEveryTaskOfTheOwnerAlsoTheCallingOne) {
    recorder->start(recorder->waitThen(0.1f, "other"));
    recorder->start(recorder->stopsItsOwner());
    // The other task was due after about six frames, so 30 give it ample time to show up if it had
    // survived.
    world.frames(30);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"before@0", "still running@0"}));
    EXPECT_EQ(world.engine().currentScene().tasks().liveCount(), 0u);
}

TEST_F(TaskFixture, DestroyingTheOwnerEndsItsTasks) {
    recorder->start(recorder->waitThen(0.05f, "late"));
    recorder->object().destroy();
    world.frames(10);
    // The recorder is gone once the first frame has ended, so the test asks the scheduler and no
    // longer touches the pointer.
    EXPECT_EQ(world.engine().currentScene().tasks().liveCount(), 0u);
}

}  // namespace
}  // namespace ch

namespace ch {
namespace {

// A driver of the whole session keeps a task on a scheduler of its own, owned by no behaviour:
// it runs to its first wait at once, resumes in the passes after, and ends with the scheduler.
namespace ownerless {
Task steps(std::vector<int>& seen, bool& ended) {
    struct Mark {
        bool& ended;
        ~Mark() { ended = true; }
    } mark{ended};
    seen.push_back(0);
    co_await nextFrame();
    seen.push_back(1);
    co_await nextFrame();
    seen.push_back(2);
    co_await nextFrame();
    seen.push_back(3);
}
}  // namespace ownerless

TEST(OwnerlessTask, RunsOnItsSchedulerAndEndsWithIt) {
    std::vector<int> seen;
    bool ended = false;
    {
        TaskScheduler tasks;
        tasks.start(ownerless::steps(seen, ended), 0);
        EXPECT_EQ(seen, std::vector<int>{0});
        tasks.resumePass(0.0f, 0);  // the frame it started in: not yet
        EXPECT_EQ(seen, std::vector<int>{0});
        tasks.resumePass(0.0f, 1);
        tasks.resumePass(0.0f, 2);
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(tasks.liveCount(), 1u);
        EXPECT_FALSE(ended);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace ch
