// The score server under load as a deployment sees it: columnhop-scores as its own process on
// loopback, 100,000 names on SQLite or on Redis, "GetScores" driven by wrk at 1, 16, 64 and 256
// connections, alone and while 1,000 slow connections trickle header bytes at it; and
// redis-benchmark's bare top-ten read (ZREVRANGE 0 9) on the same Redis as the yardstick.
// Each row prints requests a second, the 99th percentile latency, the failed requests and the
// server's peak resident memory so far.
//
// The rows against the bare read run wrk at 64 connections and redis-benchmark at 64 clients
// one after the other in the same row, for "GetScores" alone and for a mix of 80% "GetScores"
// and 20% "AddScore" (each a raise of one of 1,000 names), and print the ratio of the two. With
// BASELINE=/path/to/an/older/columnhop-scores they run against that build too.
//
// Needs wrk and redis-server (scripts/setup.sh --test). Run the release build:
//   ./bench/server_load.sh

#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "server/NameRules.h"
#include "server/RedisScoreBoard.h"
#include "server/ScoreRules.h"
#include "server/SqliteScoreBoard.h"
#include "support/ServerProcess.h"
#include "support/Wrk.h"

namespace {

using namespace ch;
using namespace std::chrono_literals;

constexpr int kNames = 100'000;
constexpr int kSlowConnections = 1000;
// Handed to wrk as text after "-d", where a bare number means seconds.
constexpr const char* kRunSeconds = "5";  // of each wrk run; the slow ones' deadline is 10 s

// Open connections that each send part of a request head, a byte at a time, and never end it.
class SlowClients {
  public:
    // Connections that fail are left out, so open() can be lower than `count`. It counts those
    // made at the start and does not drop when the server closes one later.
    explicit SlowClients(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = test::connectLoopback(port);
            if (fd >= 0) {
                fds_.push_back(fd);
            }
        }
        // The first byte goes out before the thread exists; from then on only the thread calls
        // drip(), so `sent_` needs no lock.
        drip();
        thread_ = std::thread([this] {
            while (running_) {
                std::this_thread::sleep_for(500ms);
                drip();
            }
        });
    }
    ~SlowClients() {
        running_ = false;
        // The join can take about half a second, the thread's sleep. The descriptors are closed
        // only afterwards, so that drip() cannot write to a number already closed or reused.
        thread_.join();
        for (int fd : fds_) {
            close(fd);
        }
    }
    SlowClients(const SlowClients&) = delete;
    SlowClients& operator=(const SlowClients&) = delete;
    std::size_t open() const { return fds_.size(); }

  private:
    void drip() {
        static const std::string head = "POST /LeaderBoard.php HTTP/1.1\r\nX-Slow: ";
        for (int fd : fds_) {
            // All connections share one position: round 0 sends 'P' to each, round 5 sends '/'.
            // Past the end of `head` the X-Slow value just grows by an 's', so the blank line that
            // ends a request head never comes.
            const char byte = sent_ < head.size() ? head[sent_] : 's';
            // MSG_DONTWAIT stops one full connection from holding up the rest, and MSG_NOSIGNAL
            // keeps a connection closed by the server from raising SIGPIPE. The result is ignored,
            // as a lost byte does not matter here.
            send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ++sent_;
    }
    std::vector<int> fds_;
    std::size_t sent_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

constexpr int kMixNames = 1000;

// 100,000 names, each under its own key, scores spread with many ties; and the 1,000 names the
// mixed load raises, at 0.
void fill(server::ScoreBoard& board) {
    const server::NameRules rules;
    const auto add = [&](const std::string& name, const std::string& key, int score) {
        board.addScore({name, rules.skeletonOf(name), server::hashKey(key)}, score,
                       server::ClaimRules{true, 1, 0}, 10);
    };
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "user" + std::to_string(100000000 + i);
        add(name, "bench-key-" + name, (i * 7919) % 50000);
    }
    for (int i = 0; i < kMixNames; ++i) {
        add("mix" + std::to_string(i), "mix-key-" + std::to_string(i) + "-0123456789", 0);
    }
}

// The storages, filled once for the whole run: a SQLite file and a Redis for this build, and
// others for the baseline's, so neither sees the other's writes. The keys are the server's own
// ("{columnhop}:*"), which redis-benchmark reads too.
struct Storages {
    test::TempDir dir;
    test::RedisProcess redis;
    test::RedisProcess baselineRedis;
    bool filled = false;

    static std::string sqlite(bool baseline) {
        return get().dir.file(baseline ? "baseline.db" : "scores.db");
    }
    static int redisPort(bool baseline) {
        return baseline ? get().baselineRedis.port() : get().redis.port();
    }
    bool ready() const { return redis.ready() && baselineRedis.ready(); }

    static Storages& get() {
        static Storages storages;
        if (!storages.filled) {
            storages.filled = true;
            for (const bool baseline : {false, true}) {
                server::SqliteScoreBoard sqliteBoard(
                    storages.dir.file(baseline ? "baseline.db" : "scores.db"));
                fill(sqliteBoard);
                if (storages.ready()) {
                    const int port =
                        baseline ? storages.baselineRedis.port() : storages.redis.port();
                    server::RedisScoreBoard redisBoard(server::RedisOptions{{"127.0.0.1", port}});
                    fill(redisBoard);
                }
            }
        }
        return storages;
    }
};

// The flags of a server under load: no rate limit and room for every connection (wrk and the
// slow clients all come from 127.0.0.1), on SQLite or Redis. The baseline's build knows fewer
// flags.
std::vector<std::string> loadFlags(bool redis, bool baseline) {
    std::vector<std::string> flags = {
        "--rate-limit",      "0",     "--max-connections-per-address", "100000",
        "--max-connections", "100000"};
    if (!baseline) {
        flags.insert(flags.end(), {"--max-connections-per-group", "100000", "--new-names-per-day",
                                   "0", "--new-names-per-day-per-group", "0"});
    }
    if (redis) {
        flags.insert(flags.end(),
                     {"--redis", "127.0.0.1:" + std::to_string(Storages::redisPort(baseline))});
    } else {
        flags.insert(flags.end(), {"--db", Storages::sqlite(baseline)});
    }
    return flags;
}

using bench::WrkFigures;

// The wrk scripts: every request a "GetScores"; or every fifth an "AddScore" that raises one
// of the 1,000 mixed names (each wrk thread's scores rise above the others').
std::string script(bool mix) {
    const std::string file = Storages::get().dir.file(mix ? "mix.lua" : "getscores.lua");
    std::ofstream out(file);
    out << "local threads = 0\n"
           "function setup(thread) threads = threads + 1; thread:set('id', threads) end\n"
           "function init(args) count = 0; score = (id or 1) * 10000000 end\n"
           "local head = {['Content-Type'] = 'application/x-www-form-urlencoded'}\n"
           "request = function()\n"
           "  count = count + 1\n";
    if (mix) {
        out << "  if count % 5 == 0 then\n"
               "    local n = math.random(0, "
            << kMixNames - 1
            << ")\n"
               "    score = score + 1\n"
               "    return wrk.format('POST', '/LeaderBoard.php', head, 'action=AddScore&username="
               "mix' .. n .. '&score=' .. score .. '&key=mix-key-' .. n .. '-0123456789')\n"
               "  end\n";
    }
    out << "  return wrk.format('POST', '/LeaderBoard.php', head, 'action=GetScores')\n"
           "end\n";
    return file;
}

WrkFigures runWrk(int port, int connections, bool mix, const char* seconds = kRunSeconds) {
    return bench::runWrk(port, connections, script(mix), seconds);
}

// redis-benchmark's bare top-ten read on the benchmark's Redis: requests a second and the 99th
// percentile (milliseconds), or nothing with what it said.
std::variant<std::pair<double, double>, std::string> bareRead(int clients, bool baseline = false) {
    const std::string out =
        bench::capture({"redis-benchmark", "-p", std::to_string(Storages::redisPort(baseline)),
                        "-c", std::to_string(clients), "-n", "300000", "--csv", "ZREVRANGE",
                        "{columnhop}:ranking", "0", "9"});
    // "test","rps","avg_latency_ms","min_latency_ms","p50_latency_ms","p95_latency_ms",
    // "p99_latency_ms","max_latency_ms"
    std::smatch row;
    if (!std::regex_search(
            out, row,
            std::regex(
                R"xx("ZREVRANGE[^"]*","([0-9.]+)","[0-9.]+","[0-9.]+","[0-9.]+","[0-9.]+","([0-9.]+)")xx"))) {
        return "redis-benchmark said: " + out;
    }
    return std::pair{std::stod(row[1]), std::stod(row[2])};
}

void BM_Wrk_GetScores(benchmark::State& state, bool redis) {
    Storages& storages = Storages::get();
    if (redis && !storages.ready()) {
        state.SkipWithError("redis-server did not start");
        return;
    }
    const int connections = static_cast<int>(state.range(0));
    const bool slow = state.range(1) != 0;
    bench::ServerProcess server(loadFlags(redis, false));
    if (!server.ready()) {
        state.SkipWithError("columnhop-scores did not start (build it first)");
        return;
    }
    std::unique_ptr<SlowClients> trickle;
    if (slow) {
        trickle = std::make_unique<SlowClients>(server.port(), kSlowConnections);
    }
    WrkFigures figures;
    for (auto _ : state) {
        figures = runWrk(server.port(), connections, false);
    }
    if (figures.perSecond < 0) {
        state.SkipWithError("wrk did not run (scripts/setup.sh --test installs it)");
        return;
    }
    state.counters["req/s"] = figures.perSecond;
    state.counters["p99_ms"] = figures.p99Ms;
    state.counters["failed"] = figures.failed;
    state.counters["slow_open"] = trickle ? static_cast<double>(trickle->open()) : 0.0;
    state.counters["peak_MiB"] = server.peakMiB();
}

void BM_RedisBenchmark_ZRevRange(benchmark::State& state) {
    if (!Storages::get().ready()) {
        state.SkipWithError("redis-server did not start");
        return;
    }
    std::variant<std::pair<double, double>, std::string> read;
    for (auto _ : state) {
        read = bareRead(static_cast<int>(state.range(0)));
    }
    if (const auto* said = std::get_if<std::string>(&read)) {
        state.SkipWithError(said->c_str());
        return;
    }
    state.counters["req/s"] = std::get<0>(read).first;
    state.counters["p99_ms"] = std::get<0>(read).second;
}

// 64 wrk connections on the server, then 64 redis-benchmark clients on its Redis, in one row:
// the ratio of the server's rate to the bare read's.
void BM_VersusBareRead(benchmark::State& state, bool redis, bool mix, bool baseline) {
    constexpr int kConnections = 64;
    const std::string binary = baseline ? bench::baselineServer() : std::string();
    if (baseline && binary.empty()) {
        state.SkipWithError("BASELINE names no older columnhop-scores");
        return;
    }
    if (!Storages::get().ready()) {
        state.SkipWithError("redis-server did not start");
        return;
    }
    bench::ServerProcess server(loadFlags(redis, baseline), binary);
    if (!server.ready()) {
        state.SkipWithError("columnhop-scores did not start (build it first)");
        return;
    }
    WrkFigures figures;
    std::variant<std::pair<double, double>, std::string> read;
    runWrk(server.port(), kConnections, mix, "1");  // warm: the copy, the pools, the caches
    for (auto _ : state) {
        figures = runWrk(server.port(), kConnections, mix);
        read = bareRead(kConnections, baseline);
    }
    if (figures.perSecond < 0 || std::holds_alternative<std::string>(read)) {
        state.SkipWithError("wrk or redis-benchmark did not run");
        return;
    }
    const double bare = std::get<0>(read).first;
    state.counters["req/s"] = figures.perSecond;
    state.counters["p99_ms"] = figures.p99Ms;
    state.counters["failed"] = figures.failed;
    state.counters["bare_read/s"] = bare;
    state.counters["x_bare_read"] = figures.perSecond / bare;
}

// Makes eight rows per storage, the four without slow clients first. The order inside Args() is
// what BM_Wrk_GetScores reads as range(0) and range(1). One iteration is enough because wrk runs
// for a fixed time, and real time is used because the work happens in other processes.
void connectionsAndSlow(benchmark::internal::Benchmark* b) {
    for (int slow : {0, 1}) {
        for (int connections : {1, 16, 64, 256}) {
            b->Args({connections, slow});
        }
    }
    b->ArgNames({"connections", "slow1000"})
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
}

void oneRun(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

// Each row beside its baseline's, so that both meet the machine as it is at that moment.
BENCHMARK_CAPTURE(BM_VersusBareRead, GetScores_Sqlite, false, false, false)->Apply(oneRun);
BENCHMARK_CAPTURE(BM_VersusBareRead, GetScores_Sqlite_Baseline, false, false, true)->Apply(oneRun);
BENCHMARK_CAPTURE(BM_VersusBareRead, GetScores_Redis, true, false, false)->Apply(oneRun);
BENCHMARK_CAPTURE(BM_VersusBareRead, GetScores_Redis_Baseline, true, false, true)->Apply(oneRun);
BENCHMARK_CAPTURE(BM_VersusBareRead, Mix_Sqlite, false, true, false)->Apply(oneRun);
BENCHMARK_CAPTURE(BM_VersusBareRead, Mix_Sqlite_Baseline, false, true, true)->Apply(oneRun);
BENCHMARK_CAPTURE(BM_VersusBareRead, Mix_Redis, true, true, false)->Apply(oneRun);
BENCHMARK_CAPTURE(BM_VersusBareRead, Mix_Redis_Baseline, true, true, true)->Apply(oneRun);
BENCHMARK_CAPTURE(BM_Wrk_GetScores, Sqlite, false)->Apply(connectionsAndSlow);
BENCHMARK_CAPTURE(BM_Wrk_GetScores, Redis, true)->Apply(connectionsAndSlow);
BENCHMARK(BM_RedisBenchmark_ZRevRange)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->Arg(256)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
