// What judging runs costs the score server, columnhop-scores as its own process on loopback:
//
// - Verifications a second with 1, 2 and 4 verifier processes (--verifiers): posters keep the
//   queue full with runs of 25 s of the bot's play on today's course, each on a ticket of its
//   own and under a name of its own, and every post waits for its verdict. (A run posted at once
//   may hold at most half a minute more play than the time since its ticket, so the runs are
//   short; verified/s x 25 s is the play verified a second.)
// - "GetScores" at 64 connections (wrk, 5 s) while four verifiers run flat out, beside the same
//   with nothing to verify, on SQLite and on Redis.
// - "GetRank" on a board of 1,000,000 names on SQLite and on Redis: the storage's call and the
//   whole request on a connection of its own, for names all over the board; 50th and 99th
//   percentiles, and beside it the 99th of a "GetScores" (answered from the server's copy) made
//   the same way, the yardstick of the way through the server on a loaded machine.
//   Scores fall off as a game's do (most players low: an exponential of mean 300), so a place
//   counts many ties.
//
// Needs wrk and redis-server (scripts/setup.sh --test). Run the release build:
//   cmake --build --preset release --target columnhop-scores fairplay_bench
//   ./build/release/bench/fairplay_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/RunRecorder.h"
#include "engine/net/FormEncoding.h"
#include "platform/protocol/Base64Url.h"
#include "platform/protocol/RunTicket.h"
#include "replay/RunOutcome.h"
#include "server/NameRules.h"
#include "server/RedisScoreBoard.h"
#include "server/ScoreRules.h"
#include "server/SqliteScoreBoard.h"
#include "support/BenchGame.h"
#include "support/ServerProcess.h"
#include "support/Wrk.h"

namespace {

using namespace ch;
using Clock = std::chrono::steady_clock;

constexpr double kRunSeconds = 25.0;  // of play in each posted run
constexpr int kPosters = 16;          // posting threads, each waiting for its verdict

test::HttpAnswer post(int port, const std::vector<FormField>& fields) {
    return test::httpPost(port, encodeForm(fields));
}

// The bot's run without a mistake on the course `seed`, as the game records it, taken after
// kRunSeconds of play: its file (base64url) and its score then.
struct PostedRun {
    std::string replay;
    std::string score;
};

PostedRun recordRun(std::uint64_t seed) {
    bench::BenchGame game;
    RunRecorder recorder(*game.engine, nullptr);
    bool given = false;
    recorder.nextTicket = [&]() -> std::optional<protocol::RunTicket> {
        if (given) {
            return std::nullopt;
        }
        given = true;
        protocol::RunTicket ticket;
        ticket.seed = seed;
        ticket.board = protocol::Board::Daily;
        return ticket;
    };
    std::ostringstream out;
    AutoplayBot::Settings settings;
    settings.runs = 0;
    AutoplayBot bot(*game.engine, settings, out);
    game.engine->startScene(1);
    double played = 0.0;
    while (played < kRunSeconds) {
        bot.beforeFrame();
        game.engine->frame(bench::kFrame);
        bot.afterFrame();
        played += recorder.recording() ? bench::kFrame : 0.0f;
    }
    std::string error;
    PostedRun run;
    run.replay = protocol::Base64Url::encode(recorder.currentFile(error));
    run.score = std::to_string(std::lround(RunOutcome::of(*game.engine).score));
    return run;
}

// Today's course, from a ticket of the server on `port`.
std::uint64_t todaysSeed(int port) {
    const auto ticket = protocol::RunTicket::fromText(
        post(port, {{"action", "StartRun"}, {"board", "daily"}}).body);
    return ticket ? ticket->seed : 0;
}

// Threads that post `run` on today's board again and again, each time on a fresh ticket under a
// new name of a new install, each waiting for its verdict; until `limit` verdicts have come or
// stop() (limit 0).
class Posters {
  public:
    Posters(int port, PostedRun run, long limit) : port_(port), run_(std::move(run)) {
        for (int t = 0; t < kPosters; ++t) {
            threads_.emplace_back([this, t, limit] {
                for (long i = 0; !stopping_; ++i) {
                    if (limit > 0 && taken_.fetch_add(1) >= limit) {
                        break;
                    }
                    postOne("p" + std::to_string(t) + "n" + std::to_string(i));
                }
            });
        }
    }
    ~Posters() { stop(); }
    void stop() {
        stopping_ = true;
        join();
    }
    /// Waits for the limit's verdicts.
    void join() {
        for (auto& t : threads_) {
            if (t.joinable()) {
                t.join();
            }
        }
    }
    long verified() const { return verified_; }
    long refused() const { return refused_; }
    std::string lastRefusal() const {
        std::lock_guard lock(mutex_);
        return lastRefusal_;
    }

  private:
    void postOne(const std::string& name) {
        const std::string ticket = post(port_, {{"action", "StartRun"}, {"board", "daily"}}).body;
        const std::vector<FormField> form{
            {"action", "AddScore"}, {"username", name},
            {"score", run_.score},  {"key", "bench-key-" + name + "-0123456789"},
            {"ticket", ticket},     {"replay", run_.replay}};
        test::HttpAnswer answer = post(port_, form);
        while (answer.status == 202 || answer.status == 503) {
            answer = post(port_, form);
        }
        if (answer.status == 200) {
            ++verified_;
        } else {
            ++refused_;
            std::lock_guard lock(mutex_);
            lastRefusal_ = std::to_string(answer.status) + " " + answer.body;
        }
    }

    int port_;
    PostedRun run_;
    std::atomic<bool> stopping_{false};
    std::atomic<long> taken_{0};
    std::atomic<long> verified_{0};
    std::atomic<long> refused_{0};
    mutable std::mutex mutex_;
    std::string lastRefusal_;
    std::vector<std::thread> threads_;
};

// The flags of a judging server: no rate limit nor limit of new names (every poster is on
// 127.0.0.1), room for every connection, `verifiers` verifier processes.
std::vector<std::string> judgingFlags(int verifiers, const std::string& storage,
                                      const test::TempDir& dir) {
    std::vector<std::string> flags = {"--rate-limit",
                                      "0",
                                      "--max-connections-per-address",
                                      "100000",
                                      "--max-connections-per-group",
                                      "100000",
                                      "--max-connections",
                                      "100000",
                                      "--new-names-per-day",
                                      "0",
                                      "--new-names-per-day-per-group",
                                      "0",
                                      "--verifiers",
                                      std::to_string(verifiers),
                                      "--verdict-wait",
                                      "60",
                                      "--verify-queue",
                                      "1024",
                                      "--ticket-key",
                                      dir.file("ticket.key")};
    if (storage.empty()) {
        flags.insert(flags.end(), {"--db", dir.file("scores.db")});
    } else {
        flags.insert(flags.end(), {"--redis", storage});
    }
    return flags;
}

void BM_Verifications(benchmark::State& state) {
    const int verifiers = static_cast<int>(state.range(0));
    test::TempDir dir;
    bench::ServerProcess server(judgingFlags(verifiers, "", dir));
    if (!server.ready()) {
        state.SkipWithError("columnhop-scores did not start (build it first)");
        return;
    }
    const PostedRun run = recordRun(todaysSeed(server.port()));
    // A first round starts the verifiers' processes and makes their assets.
    Posters(server.port(), run, verifiers * 2).join();
    const long runs = 60L * verifiers;
    double seconds = 0.0;
    long verified = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Posters posters(server.port(), run, runs);
        posters.join();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        verified = posters.verified();
        if (posters.refused() > 0) {
            state.SkipWithError(("a run was refused: " + posters.lastRefusal()).c_str());
            return;
        }
    }
    state.counters["verified"] = static_cast<double>(verified);
    state.counters["verified/s"] = static_cast<double>(verified) / seconds;
    state.counters["per_verifier/s"] = static_cast<double>(verified) / seconds / verifiers;
    state.counters["play_min/s"] = static_cast<double>(verified) * kRunSeconds / 60.0 / seconds;
}
BENCHMARK(BM_Verifications)
    ->ArgName("verifiers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

std::string getScoresScript(const test::TempDir& dir) {
    const std::string file = dir.file("getscores.lua");
    std::ofstream out(file);
    out << "local head = {['Content-Type'] = 'application/x-www-form-urlencoded'}\n"
           "request = function()\n"
           "  return wrk.format('POST', '/LeaderBoard.php', head, 'action=GetScores')\n"
           "end\n";
    return file;
}

// "GetScores" at 64 connections with four verifiers, idle or while posters keep them busy.
void BM_GetScoresWhileVerifying(benchmark::State& state, bool redis) {
    const bool busy = state.range(0) != 0;
    test::TempDir dir;
    std::unique_ptr<test::RedisProcess> redisServer;
    std::string storage;
    if (redis) {
        redisServer = std::make_unique<test::RedisProcess>();
        if (!redisServer->ready()) {
            state.SkipWithError("redis-server did not start");
            return;
        }
        storage = "127.0.0.1:" + std::to_string(redisServer->port());
    }
    bench::ServerProcess server(judgingFlags(4, storage, dir));
    if (!server.ready()) {
        state.SkipWithError("columnhop-scores did not start (build it first)");
        return;
    }
    const PostedRun run = recordRun(todaysSeed(server.port()));
    Posters(server.port(), run, 8).join();
    std::unique_ptr<Posters> posters;
    if (busy) {
        posters = std::make_unique<Posters>(server.port(), run, 0);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the queue fills
    }
    const long before = posters ? posters->verified() : 0;
    bench::WrkFigures figures;
    const auto start = Clock::now();
    for (auto _ : state) {
        figures = bench::runWrk(server.port(), 64, getScoresScript(dir), "5");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long verified = posters ? posters->verified() - before : 0;
    if (posters) {
        posters->stop();
    }
    if (figures.perSecond < 0) {
        state.SkipWithError("wrk did not run (scripts/setup.sh --test installs it)");
        return;
    }
    state.counters["req/s"] = figures.perSecond;
    state.counters["p99_ms"] = figures.p99Ms;
    state.counters["failed"] = figures.failed;
    state.counters["verified/s"] = static_cast<double>(verified) / seconds;
}
BENCHMARK_CAPTURE(BM_GetScoresWhileVerifying, Sqlite, false)
    ->ArgName("verifying")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_GetScoresWhileVerifying, Redis, true)
    ->ArgName("verifying")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

constexpr int kRankNames = 1'000'000;
constexpr int kRankSamples = 2000;
constexpr int kFillThreads = 8;

std::string rankName(int i) {
    return "player" + std::to_string(1000000 + i);
}

// kRankNames names, each under its own key, scores an exponential of mean 300 (most low, many
// ties), written from a few threads.
void fillMillion(server::ScoreBoard& board) {
    const server::NameRules rules;
    std::vector<std::thread> threads;
    for (int t = 0; t < kFillThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 dice(static_cast<unsigned>(t + 1));
            std::exponential_distribution<double> score(1.0 / 300.0);
            for (int i = t; i < kRankNames; i += kFillThreads) {
                const std::string name = rankName(i);
                board.addScore({name, rules.skeletonOf(name), server::hashKey("k-" + name)},
                               1 + static_cast<std::int64_t>(score(dice)),
                               server::ClaimRules{true, 1, 0}, 10);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

void BM_GetRankMillion(benchmark::State& state, bool redis) {
    test::TempDir dir;
    std::unique_ptr<test::RedisProcess> redisServer;
    std::unique_ptr<server::ScoreBoard> board;
    std::vector<std::string> flags = {"--rate-limit", "0", "--verifiers", "0"};
    if (redis) {
        redisServer = std::make_unique<test::RedisProcess>();
        if (!redisServer->ready()) {
            state.SkipWithError("redis-server did not start");
            return;
        }
        board = std::make_unique<server::RedisScoreBoard>(
            server::RedisOptions{{"127.0.0.1", redisServer->port()}});
        flags.insert(flags.end(), {"--redis", "127.0.0.1:" + std::to_string(redisServer->port()),
                                   "--ticket-key", dir.file("ticket.key")});
    } else {
        board = std::make_unique<server::SqliteScoreBoard>(dir.file("scores.db"));
        flags.insert(flags.end(), {"--db", dir.file("scores.db")});
    }
    const auto filling = Clock::now();
    fillMillion(*board);
    const double fillSeconds = std::chrono::duration<double>(Clock::now() - filling).count();
    std::mt19937 dice(7);
    std::uniform_int_distribution<int> anyName(0, kRankNames - 1);
    std::vector<double> callMs;
    std::vector<double> requestMs;
    std::vector<double> yardstickMs;
    server::Rank last;
    for (auto _ : state) {
        for (int i = 0; i < kRankSamples; ++i) {
            const std::string name = rankName(anyName(dice));
            const auto start = Clock::now();
            last = board->rank(name, server::BoardId{});
            callMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    board.reset();
    bench::ServerProcess server(flags);
    // A server on Redis looks the names over once at its start.
    const auto waited = Clock::now() + std::chrono::minutes(2);
    while (!server.ready() && Clock::now() < waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!server.ready()) {
        state.SkipWithError("columnhop-scores did not start (build it first)");
        return;
    }
    for (int i = 0; i < kRankSamples; ++i) {
        const std::string name = rankName(anyName(dice));
        const auto start = Clock::now();
        const auto answer = post(server.port(), {{"action", "GetRank"}, {"username", name}});
        requestMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (answer.status != 200) {
            state.SkipWithError(("GetRank answered " + answer.body).c_str());
            return;
        }
        // The yardstick: the same way through the server to its copy of the best ten.
        const auto before = Clock::now();
        post(server.port(), {{"action", "GetScores"}});
        yardstickMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    }
    state.counters["names"] = static_cast<double>(last.size);
    state.counters["fill_s"] = fillSeconds;
    state.counters["call_p50_ms"] = percentile(callMs, 0.5);
    state.counters["call_p99_ms"] = percentile(callMs, 0.99);
    state.counters["request_p50_ms"] = percentile(requestMs, 0.5);
    state.counters["request_p99_ms"] = percentile(requestMs, 0.99);
    state.counters["getscores_p99_ms"] = percentile(yardstickMs, 0.99);
}
BENCHMARK_CAPTURE(BM_GetRankMillion, Sqlite, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_GetRankMillion, Redis, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
