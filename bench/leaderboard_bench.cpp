// The game's frame while leaderboard requests are in flight: the leaderboard scene with ten
// "GetScores" transfers open on a server that never answers (so they stay open), against the same
// scene with the network idle.
#include <benchmark/benchmark.h>

#include "../tests/net/RawSocketServer.h"
#include "content/SceneCatalog.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "game/leaderboard/WhenStart.h"

namespace ch {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

const SceneCatalog& catalog() {
    static const SceneCatalog c;
    return c;
}

std::unique_ptr<Engine> leaderboard(EngineLog& log, std::unique_ptr<HttpClient> http,
                                    std::string url) {
    EngineServices s;
    s.store = std::make_unique<MemoryStore>();
    s.http = std::move(http);
    EngineOptions o;
    o.config.scoreServerUrl = std::move(url);
    auto engine = std::make_unique<Engine>(
        std::move(s), [](int i, Scene& scene) { catalog().build(i, scene); }, log, o);
    engine->startScene(3);
    return engine;
}

void BM_LeaderboardFrame_NetworkIdle(benchmark::State& state) {
    EngineLog log;
    auto engine = leaderboard(log, std::make_unique<OfflineHttpClient>(),
                              "http://127.0.0.1:1/LeaderBoard.php");
    for (int i = 0; i < 120; ++i) {
        engine->frame(kFrame);
    }
    for (auto _ : state) {
        engine->frame(kFrame);
    }
}
BENCHMARK(BM_LeaderboardFrame_NetworkIdle)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardFrame_TenInFlight(benchmark::State& state) {
    test::RawSocketServer silent;
    EngineLog log;
    auto http = std::make_unique<CurlHttpClient>(log);
    CurlHttpClient& client = *http;
    auto engine = leaderboard(log, std::move(http), silent.url());
    // The scene's creation step already sent its own (a first name's post and the fetch); the
    // controller tops them up to ten.
    auto& board = *engine->scene().find("WhenStart")->get<WhenStart>();
    while (client.inFlight() < 10) {
        board.start(board.GetScores());
    }
    for (int i = 0; i < 120; ++i) {
        engine->frame(kFrame);
    }
    for (auto _ : state) {
        engine->frame(kFrame);
    }
    state.counters["inFlight"] = static_cast<double>(client.inFlight());
}
BENCHMARK(BM_LeaderboardFrame_TenInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ch
