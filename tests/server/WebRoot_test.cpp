// The score server as the host of the browser build: the files of its web root and the
// leaderboard's replies to pages of other origins.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server/ScoreServer.h"
#include "server/ServerTestSupport.h"
#include "server/StaticFiles.h"

namespace ch::server {
namespace {

namespace fs = std::filesystem;

void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A web root with a page, a module, a folder with and one without an index, a hidden file, a
// link that leads out of it and a secret beside it.
class WebRootTest : public testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.file("site");
        write(root_ + "/index.html", "<html>game</html>");
        write(root_ + "/game.wasm", std::string("\0asm", 4));
        write(root_ + "/game.js", "start()");
        write(root_ + "/levels/index.html", "levels");
        write(root_ + "/empty/readme.txt", "nothing to list");
        write(root_ + "/.env", "secret");
        write(dir_.file("secret.txt"), "secret");
        fs::create_symlink(dir_.file("secret.txt"), root_ + "/link-out");
        fs::create_symlink(root_ + "/game.js", root_ + "/link-in.js");
    }

    std::vector<test::HttpAnswer> ask(int port, const std::string& request) {
        return test::parseAnswers(test::exchange(port, request));
    }

    test::TempDir dir_;
    std::string root_;
};

TEST_F(WebRootTest, FindsOnlyFilesInsideTheRoot) {
    const StaticFiles files(root_);
    const struct {
        const char* target;
        const char* file;  // relative to the root; nullptr when nothing is served
        const char* type;
    } cases[] = {
        {"/", "index.html", "text/html; charset=utf-8"},
        {"/index.html?v=3", "index.html", "text/html; charset=utf-8"},
        {"/game.wasm", "game.wasm", "application/wasm"},
        {"/game.js", "game.js", "text/javascript; charset=utf-8"},
        {"//game.js", "game.js", "text/javascript; charset=utf-8"},
        {"/gam%65.js", "game.js", "text/javascript; charset=utf-8"},
        {"/levels", "levels/index.html", "text/html; charset=utf-8"},
        {"/levels/", "levels/index.html", "text/html; charset=utf-8"},
        {"/link-in.js", "game.js", "text/javascript; charset=utf-8"},
        {"/empty/", nullptr, nullptr},  // a folder is never listed
        {"/missing.html", nullptr, nullptr},
        {"/../secret.txt", nullptr, nullptr},
        {"/%2e%2e/secret.txt", nullptr, nullptr},
        {"/levels/../../secret.txt", nullptr, nullptr},
        {"/levels/%2E%2E/%2E%2E/secret.txt", nullptr, nullptr},
        {"/link-out", nullptr, nullptr},
        {"/.env", nullptr, nullptr},
        {"/game.js%00.html", nullptr, nullptr},
        {"/bad%zzescape", nullptr, nullptr},
        {"game.js", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto found = files.find(c.target);
        if (!c.file) {
            EXPECT_FALSE(found) << c.target << " -> " << found->path;
            continue;
        }
        ASSERT_TRUE(found) << c.target;
        EXPECT_EQ(found->path, fs::canonical(root_ + "/" + c.file)) << c.target;
        EXPECT_EQ(found->type, c.type) << c.target;
    }
}

// The web build's gzip copies go to clients that take gzip, with the original's type.
TEST_F(WebRootTest, SendsTheGzipCopyToClientsThatTakeIt) {
    write(root_ + "/game.wasm.gz", "gzipped");
    write(dir_.file("outside.gz"), "secret");
    fs::create_symlink(dir_.file("outside.gz"), root_ + "/game.js.gz");
    const StaticFiles files(root_);
    const struct {
        const char* target;
        bool takesGzip;
        const char* file;
        bool gzip;
    } cases[] = {
        {"/game.wasm", true, "game.wasm.gz", true},
        {"/game.wasm", false, "game.wasm", false},
        {"/index.html", true, "index.html", false},  // no copy: the file itself
        {"/game.js", true, "game.js", false},        // a copy that leads out is no copy
    };
    for (const auto& c : cases) {
        const auto found = files.find(c.target, c.takesGzip);
        ASSERT_TRUE(found) << c.target;
        EXPECT_EQ(found->path, fs::canonical(root_ + "/" + c.file)) << c.target;
        EXPECT_EQ(found->gzip, c.gzip) << c.target;
        EXPECT_EQ(found->type, StaticFiles::contentType(c.target)) << c.target;
    }

    const struct {
        const char* header;
        bool takes;
    } headers[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, GZIP;q=0.5", true},
        {"*", true},
        {"gzip;q=0", false},
        {"gzip; q=0.000", false},
        {"deflate, br", false},
        {"", false},
        {"x-gzip", false},
        {"*;q=0", false},
    };
    for (const auto& h : headers) {
        EXPECT_EQ(StaticFiles::takesGzip(h.header), h.takes) << h.header;
    }

    ServerOptions options;
    options.rateLimit = 0;
    options.dbPath = dir_.file("scores.db");
    options.webRoot = root_;
    std::string error;
    auto server = ScoreServer::start(options, &error);
    ASSERT_TRUE(server) << error;
    const auto answers = ask(server->port(),
                             "GET /game.wasm HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n"
                             "GET /game.wasm HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].body, "gzipped");
    EXPECT_EQ(answers[0].header("Content-Encoding"), "gzip");
    EXPECT_EQ(answers[0].header("Content-Type"), "application/wasm");
    EXPECT_EQ(answers[0].header("Vary"), "Accept-Encoding");
    EXPECT_EQ(answers[1].body, std::string("\0asm", 4));
    EXPECT_EQ(answers[1].header("Content-Encoding"), "");
}

TEST_F(WebRootTest, ServesThePageAndTheLeaderboardFromOneOrigin) {
    ServerOptions options;
    options.rateLimit = 0;
    options.dbPath = dir_.file("scores.db");
    options.webRoot = root_;
    std::string error;
    auto server = ScoreServer::start(options, &error);
    ASSERT_TRUE(server) << error;
    const int port = server->port();

    const auto page = ask(port,
                          "GET / HTTP/1.1\r\nHost: x\r\n\r\nGET /game.wasm HTTP/1.1\r\n"
                          "Host: x\r\n\r\nGET /empty/ HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].status, 200);
    EXPECT_EQ(page[0].body, "<html>game</html>");
    EXPECT_EQ(page[0].header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page[0].header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(page[1].header("Content-Type"), "application/wasm");
    EXPECT_EQ(page[1].body, std::string("\0asm", 4));
    EXPECT_EQ(page[2].status, 404);
    // HEAD gives the length and no body (the connection ends with nothing after the head).
    const std::string head =
        test::exchange(port, "HEAD /game.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
    EXPECT_NE(head.find("Content-Length: 7\r\n"), std::string::npos) << head;
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << head;

    const auto escape = ask(port, "GET /../secret.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(escape.size(), 1u);
    EXPECT_EQ(escape[0].status, 404);
    EXPECT_EQ(escape[0].body.find("secret"), std::string::npos);

    EXPECT_EQ(test::httpPost(port, "action=GetScores").status, 200);
    const auto post =
        ask(port, "POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    ASSERT_EQ(post.size(), 1u);
    EXPECT_EQ(post[0].status, 404);

    // Without a web root nothing but the leaderboard is served.
    options.webRoot.clear();
    options.dbPath = dir_.file("other.db");
    auto bare = ScoreServer::start(options, &error);
    ASSERT_TRUE(bare) << error;
    const auto none = ask(bare->port(), "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].status, 404);

    options.webRoot = dir_.file("no-such-folder");
    EXPECT_FALSE(ScoreServer::start(options, &error));
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
}

TEST_F(WebRootTest, APageOfManyFilesLoadsWithinTheLeaderboardsRate) {
    ServerOptions options;
    options.rateLimit = 1;  // a burst of one leaderboard request
    options.dbPath = dir_.file("scores.db");
    options.webRoot = root_;
    std::string error;
    auto server = ScoreServer::start(options, &error);
    ASSERT_TRUE(server) << error;

    std::string files;
    for (int i = 0; i < 8; ++i) {
        files +=
            "GET /game.js HTTP/1.1\r\nHost: x\r\n\r\nGET /game.wasm HTTP/1.1\r\nHost: x\r\n\r\n";
    }
    const auto page = ask(server->port(), files);
    ASSERT_EQ(page.size(), 16u);
    for (const auto& answer : page) {
        EXPECT_EQ(answer.status, 200);
    }
    // The leaderboard keeps its rate.
    EXPECT_EQ(test::httpPost(server->port(), "action=GetScores").status, 200);
    EXPECT_EQ(test::httpPost(server->port(), "action=GetScores").status, 429);
}

TEST_F(WebRootTest, TellsBrowsersWhichOriginsMayReadTheLeaderboard) {
    const auto start = [&](std::vector<std::string> origins, const std::string& db) {
        ServerOptions options;
        options.rateLimit = 0;
        options.dbPath = dir_.file(db);
        options.allowedOrigins = std::move(origins);
        std::string error;
        auto server = ScoreServer::start(options, &error);
        EXPECT_TRUE(server) << error;
        return server;
    };
    const auto postFrom = [&](int port, const std::string& origin) {
        const std::string request =
            "POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nOrigin: " + origin +
            "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 16\r\n"
            "Connection: close\r\n\r\naction=GetScores";
        return ask(port, request).at(0);
    };
    auto listed = start({"https://game.example", "https://beta.game.example"}, "a.db");
    ASSERT_TRUE(listed);
    const auto allowed = postFrom(listed->port(), "https://beta.game.example");
    EXPECT_EQ(allowed.status, 200);
    EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "https://beta.game.example");
    EXPECT_EQ(allowed.header("Vary"), "Origin");
    const auto other = postFrom(listed->port(), "https://evil.example");
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.header("Access-Control-Allow-Origin"), "");

    const auto preflight =
        ask(listed->port(),
            "OPTIONS /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nOrigin: https://game.example\r\n"
            "Access-Control-Request-Method: POST\r\nConnection: close\r\n\r\n");
    ASSERT_EQ(preflight.size(), 1u);
    EXPECT_EQ(preflight[0].status, 204);
    EXPECT_EQ(preflight[0].header("Access-Control-Allow-Origin"), "https://game.example");
    EXPECT_EQ(preflight[0].header("Access-Control-Allow-Methods"), "POST");

    auto any = start({"*"}, "b.db");
    ASSERT_TRUE(any);
    EXPECT_EQ(postFrom(any->port(), "https://anyone.example").header("Access-Control-Allow-Origin"),
              "*");
    // Refusals carry it too, so that a page can read why it was turned away.
    const auto refused = ask(any->port(), "GET /LeaderBoard.php HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 405);
    EXPECT_EQ(refused[0].header("Access-Control-Allow-Origin"), "*");

    auto closed = start({}, "c.db");
    ASSERT_TRUE(closed);
    EXPECT_EQ(
        postFrom(closed->port(), "https://game.example").header("Access-Control-Allow-Origin"), "");
}

}  // namespace
}  // namespace ch::server
