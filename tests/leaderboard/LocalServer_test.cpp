// The game on a fresh machine: with no score server configured it runs its own on loopback.
#include "server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/GameApp.h"
#include "game/progression/StoreKeys.h"
#include "platform/Label.h"

namespace ch {
namespace {

constexpr float kFrame = 1.0f / 60.0f;  // real seconds of one headless frame

// Options for a headless game whose save (and so its local leaderboard) lives in `dir`.
Options headless(const test::TempDir& dir) {
    Options o;
    o.headless = true;
    o.storePath = dir.file("store.db");
    return o;
}

TEST(LocalScoreServer, RunsInProcessWhenNoHostIsSet) {
    unsetenv("COLUMNHOP_SCORE_SERVER");
    test::TempDir dir;
    std::string error;
    auto app = GameApp::create(headless(dir), error);
    ASSERT_TRUE(app) << error;
    if (!app->runsLocalScoreServer() && !app->scoreServerUrl().empty()) {
        GTEST_SKIP() << "this build names a score server: " << app->scoreServerUrl();
    }
    ASSERT_TRUE(app->runsLocalScoreServer());
    EXPECT_EQ(app->scoreServerUrl().rfind("http://127.0.0.1:", 0), 0u) << app->scoreServerUrl();
    EXPECT_TRUE(std::filesystem::exists(dir.file("scores.db")));

    // The first start claims the new name over real HTTP: the local server holds it (another
    // install cannot free it), and its score of 0 is not listed.
    Engine& engine = app->engine();
    engine.startScene(3);
    const std::string name = read(engine.store(), kUserName);
    const std::string url = app->scoreServerUrl();
    const int port = std::atoi(url.substr(url.rfind(':') + 1).c_str());
    const std::string freeIt =
        "action=DeleteScore&username=" + name + "&key=another-install-0123456789";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline && status != 403) {
        engine.frame(kFrame);
        status = test::httpPost(port, freeIt).status;
    }
    EXPECT_EQ(status, 403) << "the new name is held";
    for (int i = 0; i < 60; ++i) {
        engine.frame(kFrame);
    }
    EXPECT_EQ(engine.scene().find("birinci")->get<Label>()->text, "—");
}

TEST(LocalScoreServer, NotStartedForAConfiguredHostOrAScenario) {
    test::TempDir dir;
    std::string error;
    Options remote = headless(dir);
    remote.scoreServer = "https://scores.example/LeaderBoard.php";
    auto app = GameApp::create(remote, error);
    ASSERT_TRUE(app) << error;
    EXPECT_FALSE(app->runsLocalScoreServer());
    EXPECT_EQ(app->scoreServerUrl(), remote.scoreServer);

    unsetenv("COLUMNHOP_SCORE_SERVER");
    Options scenario = headless(dir);
    scenario.scenarioPath = dir.file("none.jsonl");
    auto offline = GameApp::create(scenario, error);
    ASSERT_TRUE(offline) << error;
    EXPECT_FALSE(offline->runsLocalScoreServer());
}

TEST(LocalScoreServer, AServerThatCannotStartLeavesTheGameOffline) {
    unsetenv("COLUMNHOP_SCORE_SERVER");
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("scores.db"));  // not a database it can open
    std::string error;
    auto app = GameApp::create(headless(dir), error);
    ASSERT_TRUE(app) << error;
    if (!app->runsLocalScoreServer() && !app->scoreServerUrl().empty()) {
        GTEST_SKIP() << "this build names a score server: " << app->scoreServerUrl();
    }
    EXPECT_FALSE(app->runsLocalScoreServer());
    EXPECT_EQ(app->scoreServerUrl(), "");
    app->engine().startScene(0);
    app->engine().frame(kFrame);  // the posts fail quietly, and the game goes on
    const auto lines = app->log().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("score server: cannot run the local one");
    }));
}

// The game keeps an endpoint that keeps the install's secret safe and goes offline for one that
// does not (every spelling is in the endpoint policy's own test).
TEST(LocalScoreServer, PlainHttpOnlyToThisMachine) {
    const struct {
        const char* url;
        bool kept;
    } cases[] = {
        {"https://scores.example/LeaderBoard.php", true},
        {"http://127.0.0.1:8080/LeaderBoard.php", true},
        {"http://localhost:1@scores.example/LeaderBoard.php", false},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        std::string error;
        Options o = headless(dir);
        o.scoreServer = c.url;
        auto app = GameApp::create(o, error);
        ASSERT_TRUE(app) << error;
        EXPECT_EQ(app->scoreServerUrl(), c.kept ? c.url : "") << c.url;
        EXPECT_FALSE(app->runsLocalScoreServer()) << c.url;
    }
}

}  // namespace
}  // namespace ch
