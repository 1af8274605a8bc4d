/*
 * Runs scenario scripts, one JSON command a line, against a headless world and checks the
 * snapshots they print. ScenarioReader turns a line into a Step or an error, and ScenarioRunner
 * carries the commands out on the engine, writing its output to a stream the tests parse again.
 * The fixture starts the run scene before each test, so a script finds its objects from the first
 * line. The parse test needs no world, since reading a line runs nothing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>

#include "app/ScenarioRunner.h"
#include "content/SceneCatalog.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "support/SharedCatalog.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// The order of the members matters: the world's builder uses catalog and presses, and the runner
// takes the world's engine and out, so each is declared after what it needs.
struct ScenarioFixture : ::testing::Test {
    const SceneCatalog& catalog = test::sharedCatalog();
    int presses = 0;
    // The button and the caption are added to whichever scene is built, on top of the catalog's
    // own objects, so they are there again after a load.
    test::TestWorld world{[this](int index, Scene& scene) {
        catalog.build(index, scene);
        auto& b = scene.create("ping");
        b.add<Button>().onClick([this] { ++presses; });
        scene.create("caption").add<Label>("hello");
    }};
    std::ostringstream out;
    ScenarioRunner runner{world.engine(), out};
    ScenarioFixture() { world.start(1); }

    // Calls share one runner, world and out: a second script in the same test goes on where the
    // first one left off, and its output is appended.
    bool run(const std::string& script, std::string& error) {
        std::istringstream in(script);
        return runner.run(in, error);
    }
};

TEST_F(ScenarioFixture, RunsCommandsAndPrintsSnapshots) {
    std::string error;
    ASSERT_TRUE(
        run("{\"set\":\"CurrentMoney\",\"float\":12.5}\n"
            "{\"set\":\"UserName\",\"string\":\"Çağrı\"}\n"
            "{\"press\":\"ping\"}\n"
            "\n"
            "{\"frames\":3}\n"
            "{\"snapshot\":[\"caption\",\"PlatformRotator\",\"missing\"]}\n",
            error))
        << error;
    EXPECT_EQ(presses, 1);
    const auto snap = nlohmann::json::parse(out.str());
    // Only the frames command moves the count: set, press and the blank line add nothing to its 3.
    EXPECT_EQ(snap["frame"], 3);
    EXPECT_EQ(snap["scene"], 1);
    EXPECT_EQ(snap["store"]["CurrentMoney"], 12.5);
    EXPECT_EQ(snap["store"]["UserName"], "Çağrı");
    EXPECT_EQ(snap["objects"]["caption"]["text"], "hello");
    // These are the 101 platforms of the first stretch. Tokens hang from the column too, so the
    // number also relies on this world's seed laying none.
    EXPECT_EQ(snap["objects"]["PlatformRotator"]["children"], 101);
    // A name that is not found gives null in the snapshot and does not stop the script, unlike a
    // press on a missing object.
    EXPECT_TRUE(snap["objects"]["missing"].is_null());
    EXPECT_TRUE(snap["render"].contains("sky"));
}

// The run scene's snapshot carries the run's phase under the ball controller's names; another
// scene's carries none.
TEST_F(ScenarioFixture, TheRunScenesSnapshotTellsWhereTheRunStands) {
    std::string error;
    // The snapshots catch the run untouched, 5 frames after the tap and 20 frames later, then
    // scene 0 one frame after its load.
    ASSERT_TRUE(
        run("{\"snapshot\":[]}\n"
            "{\"frames\":60}\n"
            "{\"tap\":[0,-560]}\n"
            "{\"frames\":5}\n"
            "{\"snapshot\":[]}\n"
            "{\"frames\":20}\n"
            "{\"snapshot\":[]}\n"
            "{\"load\":0}\n"
            "{\"frames\":1}\n"
            "{\"snapshot\":[]}\n",
            error))
        << error;
    std::istringstream lines(out.str());
    std::vector<nlohmann::json> snaps;
    // A snapshot takes exactly one line of output, so each line is parsed as a document of its
    // own.
    for (std::string line; std::getline(lines, line);) {
        snaps.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(snaps.size(), 4u);
    const struct {
        const char* phase;
        bool starting;
    } expected[] = {{"waiting", true}, {"starting", false}, {"running", false}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& run = snaps[i]["run"];
        EXPECT_EQ(run["phase"], expected[i].phase);
        EXPECT_EQ(run["starting"], expected[i].starting);
        EXPECT_EQ(run["losed"], false);
        EXPECT_EQ(run["infoSchema"], false);
        EXPECT_EQ(run["takeMoney"], 0);
        // A float 1.4 widened to double would read about 1.39999998 and differ from this 1.4.
        EXPECT_EQ(run["lastTimeScale"], 1.4);  // printed in its shortest form
    }
    EXPECT_EQ(snaps[3]["scene"], 0);
    EXPECT_FALSE(snaps[3].contains("run"));
}

// Every command is read and checked before anything of it runs.
TEST(ScenarioParse, EachLineIsReadIntoItsCommandWithoutRunningIt) {
    // The cases sit at the edges of what is accepted: 3000000000 is over the 2147483647 of a
    // 32-bit int, 4 is the last scene, zero frames are fine by themselves but not for a drag, and
    // a line holds one command, not two. A blank line is read as an empty command, not refused.
    const struct {
        const char* line;
        const char* command;  // nullptr: refused
    } cases[] = {
        {"", ""},
        {"{\"set\":\"K\",\"int\":3}", "set"},
        {"{\"set\":\"K\",\"int\":3000000000}", nullptr},
        {"{\"load\":4}", "load"},
        {"{\"load\":5}", nullptr},
        {"{\"frames\":0}", "frames"},
        {"{\"frames\":-1}", nullptr},
        {"{\"press\":\"x\"}", "press"},
        {"{\"type\":[\"x\",\"hello\"]}", "type"},
        {"{\"choose\":[\"x\",1]}", "choose"},
        {"{\"slide\":[\"x\",0.5]}", "slide"},
        {"{\"tap\":[1,2]}", "tap"},
        {"{\"tap\":[1]}", nullptr},
        {"{\"drag\":{\"dx\":5,\"frames\":3,\"from\":[0,1]}}", "drag"},
        {"{\"drag\":{\"dx\":5,\"frames\":0}}", nullptr},
        {"{\"snapshot\":[\"a\",\"b\"]}", "snapshot"},
        {"{\"snapshot\":[1]}", nullptr},
        {"{\"log\":true}", "log"},
        {"{\"frames\":1,\"load\":1}", nullptr},
        {"[1,2]", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScenarioReader::Step step;
        std::string error;
        const bool ok = ScenarioReader::parse(c.line, step, error);
        EXPECT_EQ(ok, c.command != nullptr) << error;
        if (ok) {
            EXPECT_EQ(step.command, c.command);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
    // Every command read has its way to run.
    for (const std::string_view command : ScenarioReader::commands()) {
        EXPECT_TRUE(ScenarioRunner::runs(command)) << command;
    }
    ScenarioReader::Step drag;
    std::string error;
    ASSERT_TRUE(
        ScenarioReader::parse("{\"drag\":{\"dx\":5,\"frames\":3,\"from\":[0,1]}}", drag, error));
    // A drag's dx goes to amount, its frames to count and its from to at.
    EXPECT_EQ(drag.amount, 5.0f);
    EXPECT_EQ(drag.count, 3);
    EXPECT_EQ(drag.at, Vec2(0.0f, 1.0f));
}

TEST_F(ScenarioFixture, ABadLineStopsTheRunNamingIt) {
    // Lines are counted from 1. The press on "nobody" is well formed and fails only when the
    // object is looked for; the others are wrong as written.
    const struct {
        const char* script;
        const char* mentions;
    } cases[] = {{"{\"frames\":1}\nnot json\n", "line 2"},
                 {"{\"dance\":true}\n", "line 1"},
                 {"{\"press\":\"nobody\"}\n", "nobody"},
                 {"{\"load\":9}\n", "scene 9"},
                 {"{\"set\":\"X\"}\n", "set"}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(run(c.script, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// Zero bytes without end, as /dev/zero gives them.
class EndlessZeros : public std::streambuf {
  protected:
    // Hands out the same block again and again and never reports the end, so the stream has
    // neither a line break nor an end. Only a limit on the line's length can stop its reader.
    int_type underflow() override {
        setg(zeros_, zeros_, zeros_ + sizeof zeros_);
        return traits_type::to_int_type(zeros_[0]);
    }

  private:
    char zeros_[4096] = {};
};

// The limit is 1048576 bytes without the line break: a line of exactly that many is read, one byte
// more is refused.
TEST_F(ScenarioFixture, ALineOverOneMebibyteStopsTheRunAndOneUpToItIsRead) {
    constexpr std::size_t kMiB = 1024 * 1024;
    std::string error;
    // Blank lines of exactly 1 MiB, with and without a final line break, are read and skipped.
    EXPECT_TRUE(run(std::string(kMiB, ' ') + "\n" + std::string(kMiB, ' '), error)) << error;

    EXPECT_FALSE(run("{\"frames\":1}\n" + std::string(kMiB + 1, ' ') + "\n", error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_NE(error.find("1 MiB"), std::string::npos) << error;

    EndlessZeros zeros;
    std::istream endless(&zeros);
    // The string still holds the message of the refused script; cleared, it can only match what
    // this run writes.
    error.clear();
    EXPECT_FALSE(runner.run(endless, error));
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

}  // namespace
}  // namespace ch
