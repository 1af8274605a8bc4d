// The game's frame while leaderboard requests are in flight: the leaderboard scene with ten
// "GetScores" transfers open on a server that never answers (so they stay open), against the same
// scene with the network idle.
#include <benchmark/benchmark.h>

#include "../tests/net/RawSocketServer.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/OfflineHttpClient.h"
#include "game/leaderboard/WhenStart.h"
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

}  // namespace
}  // namespace ch
