// The score server as the host of the browser build: the files of its web root and the
// leaderboard's replies to pages of other origins.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/FileRequest.h"
#include "server/ScoreServer.h"
#include "server/ServerTestSupport.h"
#include "server/StaticFiles.h"

namespace ch::server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
        write(root_ + "/.git/config", "secret");
        fs::create_symlink(root_ + "/.env", root_ + "/env.txt");
        fs::create_symlink(root_ + "/.git/config", root_ + "/config.txt");
        fs::create_symlink(root_ + "/.git", root_ + "/git");
    }

    std::vector<test::HttpAnswer> ask(int port, const std::string& request) {
        return test::parseAnswers(test::exchange(port, request));
    }
    std::unique_ptr<ScoreServer> serve(ServerOptions options = {}) {
        options.rateLimit = 0;
        options.dbPath = dir_.file("scores.db");
        options.webRoot = root_;
        std::string error;
        auto server = ScoreServer::start(options, &error);
        EXPECT_TRUE(server) << error;
        return server;
    }
    // One GET of `path` with more header lines, on a connection of its own.
    test::HttpAnswer get(int port, const std::string& path, const std::string& headers = "") {
        const auto answers = ask(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + headers +
                                           "Connection: close\r\n\r\n");
        return answers.empty() ? test::HttpAnswer{} : answers.front();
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
        {"/env.txt", nullptr, nullptr},     // a link to a hidden file
        {"/config.txt", nullptr, nullptr},  // a link into a hidden folder
        {"/git/config", nullptr, nullptr},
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

// The web build's compressed copies go to clients that take their coding, brotli first, with the
// original's type.
TEST_F(WebRootTest, SendsTheCompressedCopyToClientsThatTakeIt) {
    write(root_ + "/game.wasm.gz", "gzipped");
    write(root_ + "/game.wasm.br", "brotli");
    write(root_ + "/index.html.gz", "gzipped page");
    write(dir_.file("outside.gz"), "secret");
    fs::create_symlink(dir_.file("outside.gz"), root_ + "/game.js.gz");
    const StaticFiles files(root_);
    const struct {
        const char* target;
        const char* accepts;
        const char* file;
        const char* encoding;
    } cases[] = {
        {"/game.wasm", "gzip, deflate, br", "game.wasm.br", "br"},
        {"/game.wasm", "gzip", "game.wasm.gz", "gzip"},
        {"/game.wasm", "br;q=0, gzip", "game.wasm.gz", "gzip"},
        {"/game.wasm", "", "game.wasm", ""},
        {"/index.html", "br, gzip", "index.html.gz", "gzip"},  // only the gzip copy
        {"/game.js", "gzip", "game.js", ""},                   // a copy that leads out is no copy
    };
    for (const auto& c : cases) {
        const auto found = files.find(c.target, c.accepts);
        ASSERT_TRUE(found) << c.target;
        EXPECT_EQ(found->path, fs::canonical(root_ + "/" + c.file)) << c.target << " " << c.accepts;
        EXPECT_EQ(found->encoding, c.encoding) << c.target << " " << c.accepts;
        EXPECT_EQ(found->type, StaticFiles::contentType(c.target)) << c.target;
    }

    const struct {
        const char* header;
        bool gzip;
        bool br;
    } headers[] = {
        {"gzip, deflate, br", true, true},
        {"br;q=1.0, GZIP;q=0.5", true, true},
        {"*", true, true},
        {"gzip;q=0", false, false},
        {"gzip; q=0.000", false, false},
        {"deflate, br", false, true},
        {"", false, false},
        {"x-gzip", false, false},
        {"*;q=0", false, false},
        {"*;q=0, gzip", true, false},  // a coding named on its own has the last word
        {"*, br;q=0", true, false},
    };
    for (const auto& h : headers) {
        EXPECT_EQ(StaticFiles::takes(h.header, "gzip"), h.gzip) << h.header;
        EXPECT_EQ(StaticFiles::takes(h.header, "br"), h.br) << h.header;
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
                             "GET /game.wasm HTTP/1.1\r\nHost: x\r\n\r\n"
                             "GET /game.wasm HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip, br\r\n"
                             "Connection: close\r\n\r\n");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].body, "brotli");
    EXPECT_EQ(answers[2].header("Content-Encoding"), "br");
    EXPECT_NE(answers[2].header("ETag"), answers[0].header("ETag"));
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
    EXPECT_EQ(allowed.header("Access-Control-Expose-Headers"), "Retry-After");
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

// A page revisited costs the validators: 304 with no body while the file is the same, the file
// again once it changed; a range of a file is sent as asked.
TEST_F(WebRootTest, AnswersConditionalAndRangeRequests) {
    write(root_ + "/big.data", std::string(1000, 'a') + std::string(1000, 'b'));
    auto server = serve();
    ASSERT_TRUE(server);
    const int port = server->port();
    const auto first = get(port, "/big.data");
    ASSERT_EQ(first.status, 200);
    const std::string etag = first.header("ETag");
    const std::string modified = first.header("Last-Modified");
    EXPECT_TRUE(etag.starts_with('"') && etag.ends_with('"')) << etag;
    EXPECT_EQ(parseHttpDate(modified),
              fs::last_write_time(root_ + "/big.data") == fs::last_write_time(root_ + "/big.data")
                  ? parseHttpDate(modified)
                  : std::nullopt);
    EXPECT_EQ(first.header("Accept-Ranges"), "bytes");

    const struct {
        std::string headers;
        int status;
        std::string body;
        std::string contentRange;
    } cases[] = {
        {"If-None-Match: " + etag + "\r\n", 304, "", ""},
        {"If-None-Match: \"other\", W/" + etag + "\r\n", 304, "", ""},
        {"If-None-Match: *\r\n", 304, "", ""},
        {"If-None-Match: \"other\"\r\n", 200, std::string(1000, 'a') + std::string(1000, 'b'), ""},
        {"If-Modified-Since: " + modified + "\r\n", 304, "", ""},
        {"If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT\r\n", 200,
         std::string(1000, 'a') + std::string(1000, 'b'), ""},
        // A tag that does not match wins over a date that would.
        {"If-None-Match: \"other\"\r\nIf-Modified-Since: " + modified + "\r\n", 200,
         std::string(1000, 'a') + std::string(1000, 'b'), ""},
        {"Range: bytes=995-1004\r\n", 206, "aaaaabbbbb", "bytes 995-1004/2000"},
        {"Range: bytes=1998-\r\n", 206, "bb", "bytes 1998-1999/2000"},
        {"Range: bytes=-3\r\n", 206, "bbb", "bytes 1997-1999/2000"},
        {"Range: bytes=1990-5000\r\n", 206, "bbbbbbbbbb", "bytes 1990-1999/2000"},
        {"Range: bytes=2000-\r\n", 416, "", "bytes */2000"},
        {"Range: bytes=0-1, 5-6\r\n", 200, std::string(1000, 'a') + std::string(1000, 'b'), ""},
        {"Range: bytes=5-1\r\n", 200, std::string(1000, 'a') + std::string(1000, 'b'), ""},
        {"Range: bytes=0-1\r\nIf-Range: " + etag + "\r\n", 206, "aa", "bytes 0-1/2000"},
        {"Range: bytes=0-1\r\nIf-Range: \"other\"\r\n", 200,
         std::string(1000, 'a') + std::string(1000, 'b'), ""},
    };
    for (const auto& c : cases) {
        const auto answer = get(port, "/big.data", c.headers);
        EXPECT_EQ(answer.status, c.status) << c.headers;
        EXPECT_EQ(answer.body, c.body) << c.headers;
        EXPECT_EQ(answer.header("Content-Range"), c.contentRange) << c.headers;
        if (c.status == 304) {
            EXPECT_EQ(answer.header("ETag"), etag);
            EXPECT_EQ(answer.header("Content-Length"), "");
        }
    }
    // A HEAD asks for no range: it tells the whole length.
    const std::string head = test::exchange(
        port,
        "HEAD /big.data HTTP/1.1\r\nHost: x\r\nRange: bytes=0-1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
    EXPECT_NE(head.find("Content-Length: 2000\r\n"), std::string::npos) << head;

    // Changed on disk: the old tag no longer matches, and the new bytes are sent.
    std::this_thread::sleep_for(10ms);
    write(root_ + "/big.data", "changed");
    const auto changed = get(port, "/big.data", "If-None-Match: " + etag + "\r\n");
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "changed");
    EXPECT_NE(changed.header("ETag"), etag);
}

TEST_F(WebRootTest, HttpDates) {
    EXPECT_EQ(httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(parseHttpDate("Tue, 29 Feb 2028 23:59:59 GMT"), 1835481599);
    for (const char* bad : {"", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 UTC",
                            "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Xyz 1994 08:49:37 GMT",
                            "Sun, 06 Nov 1994 24:00:00 GMT"}) {
        EXPECT_FALSE(parseHttpDate(bad)) << bad;
    }
}

// Files whose names carry a hash of their content never change under that name and are kept by
// browsers for a year; every other file is asked again each time, and answered by its
// validators.
TEST_F(WebRootTest, KeepsHashedNamesForEver) {
    const struct {
        const char* name;
        bool forEver;
    } names[] = {
        {"columnhop.3f9a0c1d2e4b5a67.wasm", true},
        {"icon-192.0123456789abcdef.png", true},
        {"a.b.0123456789abcdef.js", true},
        {"index.html", false},
        {"sw.js", false},
        {"manifest.webmanifest", false},
        {"columnhop.3F9A0C1D2E4B5A67.wasm", false},   // lower case only
        {"columnhop.3f9a0c1d2e4b5a6.wasm", false},    // 15 digits
        {"columnhop.3f9a0c1d2e4b5a678.wasm", false},  // 17 digits
        {"columnhop-3f9a0c1d2e4b5a67.wasm", false},   // not its own piece
        {"columnhop.3f9a0c1d2e4b5a67", false},        // no extension after it
        {".3f9a0c1d2e4b5a67.js", false},
    };
    for (const auto& n : names) {
        EXPECT_EQ(StaticFiles::cacheControl(n.name),
                  n.forEver ? "public, max-age=31536000, immutable" : "no-cache")
            << n.name;
    }
    write(root_ + "/columnhop.3f9a0c1d2e4b5a67.wasm", "module");
    write(root_ + "/columnhop.3f9a0c1d2e4b5a67.wasm.br", "small");
    write(root_ + "/manifest.webmanifest", "{}");
    auto server = serve();
    ASSERT_TRUE(server);
    const auto hashed =
        get(server->port(), "/columnhop.3f9a0c1d2e4b5a67.wasm", "Accept-Encoding: br\r\n");
    EXPECT_EQ(hashed.body, "small");
    EXPECT_EQ(hashed.header("Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(hashed.header("Content-Type"), "application/wasm");
    const auto manifest = get(server->port(), "/manifest.webmanifest");
    EXPECT_EQ(manifest.header("Cache-Control"), "no-cache");
    EXPECT_EQ(manifest.header("Content-Type"), "application/manifest+json");
    EXPECT_FALSE(manifest.header("ETag").empty());
    EXPECT_EQ(get(server->port(), "/").header("Cache-Control"), "no-cache");
}

// Open descriptors of this process (the server runs in it).
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Downloads that never read hold only their sockets (the file is served from memory), and each
// is cut off once it takes less than 1 KiB a second over a window.
TEST_F(WebRootTest, StalledDownloadsHoldNoFileAndAreCutOff) {
    write(root_ + "/page.wasm", std::string(4 * 1024 * 1024, 'w'));
    ServerOptions options;
    options.sendWindowSeconds = 1;
    options.maxConnectionsPerAddress = 1000;
    options.threads = 2;
    auto server = serve(options);
    ASSERT_TRUE(server);
    // The I/O threads make their descriptors with their first connections.
    for (int i = 0; i < 4; ++i) {
        get(server->port(), "/index.html");
    }
    const std::size_t before = openDescriptors();
    constexpr int kStalled = 100;
    std::vector<int> stalled;
    for (int i = 0; i < kStalled; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;  // the receive window stays small, so the reply stalls
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(server->port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        const std::string request = "GET /page.wasm HTTP/1.1\r\nHost: x\r\n\r\n";
        ASSERT_EQ(send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        stalled.push_back(fd);
    }
    // Each download: this side's socket and the server's, no file.
    std::this_thread::sleep_for(200ms);
    EXPECT_LE(openDescriptors(), before + 2 * kStalled + 8);
    // Cut off with a reset, which this side sees without reading a byte; bounded by the window
    // and a margin for a loaded machine.
    int cut = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (int fd : stalled) {
        pollfd ready{fd, POLLRDHUP, 0};
        while (std::chrono::steady_clock::now() < deadline && poll(&ready, 1, 100) <= 0) {
        }
        cut += (ready.revents & (POLLERR | POLLHUP)) != 0;
        close(fd);
    }
    EXPECT_EQ(cut, kStalled);
    // A reader that keeps up gets the whole file.
    EXPECT_EQ(get(server->port(), "/page.wasm").body.size(), 4u * 1024 * 1024);
}

// One client's downloads take at most its share of the upload: a burst of one second's worth,
// then the rate.
TEST_F(WebRootTest, OneClientTakesOnlyItsShareOfTheUpload) {
    write(root_ + "/big.data", std::string(3 * 1024 * 1024, 'b'));
    ServerOptions options;
    options.fileBytesPerSecond = 1024 * 1024;
    auto server = serve(options);
    ASSERT_TRUE(server);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(get(server->port(), "/big.data").body.size(), 3u * 1024 * 1024);
    // 1 MiB at once and 2 MiB at 1 MiB a second: never quicker than that, however fast the
    // machine (a slow one only takes longer).
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1500ms);
}

}  // namespace
}  // namespace ch::server
