// The game's frame while leaderboard requests are in flight: the leaderboard scene with ten
// "GetScores" transfers open on a server that never answers (so they stay open), against the same
// scene with the network idle. And the scene's frame with its user interface painted (the CPU
// side of drawing it) once a table has come in: ten honest names of 32 bytes, against ten
// hostile ones of 6,000 letters with control characters and malformed bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "../tests/net/RawSocketServer.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/UiPainter.h"
#include "game/leaderboard/WhenStart.h"
#include "platform/Label.h"
#include "support/BenchGame.h"

namespace ch {
namespace {

using bench::kFrame;

// The leaderboard scene, its scores fetched from `url` through `http`.
struct Board : bench::BenchGame {
    Board(std::unique_ptr<HttpClient> http, std::string url)
        : BenchGame(options(std::move(url)), std::move(http)) {
        engine->startScene(3);
    }
    static EngineOptions options(std::string url) {
        EngineOptions o;
        o.config.scoreServerUrl = std::move(url);
        return o;
    }
};

void BM_LeaderboardFrame_NetworkIdle(benchmark::State& state) {
    Board b(std::make_unique<OfflineHttpClient>(), "http://127.0.0.1:1/LeaderBoard.php");
    Engine& engine = *b.engine;
    for (int i = 0; i < 120; ++i) {
        engine.frame(kFrame);
    }
    for (auto _ : state) {
        engine.frame(kFrame);
    }
}
BENCHMARK(BM_LeaderboardFrame_NetworkIdle)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardFrame_TenInFlight(benchmark::State& state) {
    test::RawSocketServer silent;
    EngineLog curlLog;
    auto http = std::make_unique<CurlHttpClient>(curlLog);
    CurlHttpClient& client = *http;
    Board b(std::move(http), silent.url());
    Engine& engine = *b.engine;
    // The scene's creation step already sent its own (a first name's post and the fetch); the
    // controller tops them up to ten.
    auto& board = *engine.scene().find("WhenStart")->get<WhenStart>();
    while (client.inFlight() < 10) {
        board.start(board.GetScores());
    }
    for (int i = 0; i < 120; ++i) {
        engine.frame(kFrame);
    }
    for (auto _ : state) {
        engine.frame(kFrame);
    }
    state.counters["inFlight"] = static_cast<double>(client.inFlight());
}
BENCHMARK(BM_LeaderboardFrame_TenInFlight)->Unit(benchmark::kMicrosecond);

// Ten rows of name and score, as a server's reply to "GetScores".
std::string table(const std::string& name) {
    std::string body;
    for (int k = 1; k <= 10; ++k) {
        body += (k > 1 ? "," : "") + name + "," + std::to_string(5000 - k * 37);
    }
    return body;
}

void paintedFrames(benchmark::State& state, const std::string& body) {
    test::RawSocketServer server(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body);
    EngineLog curlLog;
    Board b(std::make_unique<CurlHttpClient>(curlLog), server.url());
    Engine& engine = *b.engine;
    const Label& last = *engine.scene().find("onuncu")->get<Label>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (last.text == "—" && std::chrono::steady_clock::now() < deadline) {
        engine.frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (last.text == "—") {
        state.SkipWithError("the table never came");
        return;
    }
    FontAtlas fonts;
    std::string error;
    if (!fonts.load("/usr/share/fonts/truetype/dejavu", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    UiPainter painter(fonts);
    UiBatch batch;
    for (int i = 0; i < 120; ++i) {
        engine.frame(kFrame);
        painter.paint(engine.currentScene(), OverlayDraw{}, 0.0f, batch);
    }
    for (auto _ : state) {
        engine.frame(kFrame);
        painter.paint(engine.currentScene(), OverlayDraw{}, 0.0f, batch);
    }
    state.counters["vertices"] = static_cast<double>(batch.vertices().size());
}

void BM_LeaderboardPainted_Names32Bytes(benchmark::State& state) {
    // Sixteen Turkish letters of two bytes each: the longest name the server keeps.
    paintedFrames(state, table("ÇĞİÖŞÜçğıöşüÇĞİÖ"));
}
BENCHMARK(BM_LeaderboardPainted_Names32Bytes)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardPainted_HostileLongNames(benchmark::State& state) {
    paintedFrames(state, table("\x1B[2J\nrow\x01\x7F\xC2\x85\xFF\xC3(" + std::string(6000, 'W')));
}
BENCHMARK(BM_LeaderboardPainted_HostileLongNames)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ch
