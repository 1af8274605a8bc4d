// The game quits promptly while another local process holds connections to its built-in score
// server open, trickling bytes or saying nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "app/GameApp.h"
#include "server/ServerTestSupport.h"

namespace ch {
namespace {

using namespace std::chrono_literals;

TEST(GameExit, QuitsWithHostileLocalConnectionsOpen) {
    unsetenv("COLUMNHOP_SCORE_SERVER");
    test::TempDir dir;
    Options options;
    options.headless = true;
    options.storePath = dir.file("store.db");
    std::string error;
    auto app = GameApp::create(options, error);
    ASSERT_TRUE(app) << error;
    if (!app->runsLocalScoreServer()) {
        GTEST_SKIP() << "this build names a score server: " << app->scoreServerUrl();
    }
    // The endpoint is http://127.0.0.1:PORT/LeaderBoard.php.
    const std::string& url = app->scoreServerUrl();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    std::vector<int> hostile;
    for (int i = 0; i < 8; ++i) {
        hostile.push_back(test::connectLoopback(port));
        ASSERT_GE(hostile.back(), 0);
        if (i % 2 == 0) {
            const std::string part = "POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nX-Pad: a";
            send(hostile.back(), part.data(), part.size(), MSG_NOSIGNAL);
        }
    }
    app->engine().frame(1.0f / 60.0f);
    auto quit = std::async(std::launch::async, [&app] { app.reset(); });
    // Well beyond what a quit takes on a loaded machine; a quit that waits on these clients
    // waits as long as they like.
    EXPECT_EQ(quit.wait_for(10s), std::future_status::ready);
    quit.wait();
    for (int fd : hostile) {
        EXPECT_TRUE(test::closedBy(fd, 2s));
        close(fd);
    }
}

}  // namespace
}  // namespace ch
