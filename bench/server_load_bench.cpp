// The score server under load as a deployment sees it: columnhop-scores as its own process on
// loopback, 100,000 names on SQLite or on Redis, "GetScores" driven by wrk at 1, 16, 64 and 256
// connections, alone and while 1,000 slow connections trickle header bytes at it; and
// redis-benchmark's bare top-ten read (ZREVRANGE 0 9) on the same Redis as the yardstick.
// Each row prints requests a second, the 99th percentile latency, the failed requests and the
// server's peak resident memory so far.
//
// Needs wrk and redis-server (scripts/setup.sh --test). Run the release build:
//   ./bench/server_load.sh

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/server/ServerTestSupport.h"
#include "server/NameRules.h"
#include "server/RedisScoreBoard.h"
#include "server/ScoreRules.h"
#include "server/SqliteScoreBoard.h"

namespace {

using namespace ch;
using namespace std::chrono_literals;

constexpr int kNames = 100'000;
constexpr int kSlowConnections = 1000;
constexpr const char* kRunSeconds = "5";  // of each wrk run; the slow ones' deadline is 10 s

// Runs a program to its end and gives what it wrote to its standard output.
std::string capture(std::vector<std::string> args) {
    // Nothing of this process may leak into the program: wrk's event loop takes only file
    // descriptors below a bound of its own.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while (spawned && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (spawned) {
        waitpid(pid, nullptr, 0);
    }
    return out;
}

// columnhop-scores on a free loopback port, stopped with SIGTERM when this ends.
class ServerProcess {
  public:
    explicit ServerProcess(std::vector<std::string> storage) {
        port_ = test::freeLoopbackPort();
        std::vector<std::string> args = {CH_BINARY_DIR "/columnhop-scores", "--listen",
                                         "127.0.0.1:" + std::to_string(port_), "--rate-limit", "0",
                                         // wrk and the slow clients all come from 127.0.0.1
                                         "--max-connections-per-address", "100000",
                                         "--max-connections", "100000"};
        args.insert(args.end(), storage.begin(), storage.end());
        std::vector<char*> argv;
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            return;
        }
        for (int i = 0; i < 500 && !ready(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool ready() const {
        return pid_ > 0 && test::httpPost(port_, "action=GetScores").status == 200;
    }
    int port() const { return port_; }

    // Peak resident memory of the server since it started (MiB).
    double peakMiB() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("VmHWM:")) {
                return std::stod(line.substr(6)) / 1024.0;
            }
        }
        return 0.0;
    }

  private:
    int port_ = 0;
    pid_t pid_ = -1;
};

// Open connections that each send part of a request head, a byte at a time, and never end it.
class SlowClients {
  public:
    explicit SlowClients(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = test::connectLoopback(port);
            if (fd >= 0) {
                fds_.push_back(fd);
            }
        }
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
            const char byte = sent_ < head.size() ? head[sent_] : 's';
            send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        ++sent_;
    }
    std::vector<int> fds_;
    std::size_t sent_ = 0;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

void fill(server::ScoreBoard& board) {
    const server::NameRules rules;
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "user" + std::to_string(100000000 + i);
        board.addScore({name, rules.skeletonOf(name), server::hashKey("bench-key-" + name)},
                       (i * 7919) % 50000, server::ClaimRules{}, 10);
    }
}

// The storages, filled once for the whole run.
struct Storages {
    test::TempDir dir;
    test::RedisProcess redis;
    std::string sqlite = dir.file("scores.db");
    bool filled = false;

    static Storages& get() {
        static Storages storages;
        if (!storages.filled) {
            storages.filled = true;
            server::SqliteScoreBoard sqliteBoard(storages.sqlite);
            fill(sqliteBoard);
            if (storages.redis.ready()) {
                server::RedisScoreBoard redisBoard(
                    server::RedisOptions{{"127.0.0.1", storages.redis.port()}, "bench"});
                fill(redisBoard);
            }
        }
        return storages;
    }
};

double number(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    return std::regex_search(text, match, pattern) ? std::stod(match[1]) : -1.0;
}

// wrk's latency figure in milliseconds ("1.23ms", "850.00us", "1.02s").
double latencyMs(const std::string& text, const std::regex& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        return -1.0;
    }
    const double value = std::stod(match[1]);
    const std::string unit = match[2];
    return unit == "us" ? value / 1000.0 : unit == "s" ? value * 1000.0 : value;
}

void BM_Wrk_GetScores(benchmark::State& state, bool redis) {
    Storages& storages = Storages::get();
    if (redis && !storages.redis.ready()) {
        state.SkipWithError("redis-server did not start");
        return;
    }
    const int connections = static_cast<int>(state.range(0));
    const bool slow = state.range(1) != 0;
    ServerProcess server(
        redis ? std::vector<std::string>{"--redis",
                                         "127.0.0.1:" + std::to_string(storages.redis.port())}
              : std::vector<std::string>{"--db", storages.sqlite});
    if (!server.ready()) {
        state.SkipWithError("columnhop-scores did not start (build it first)");
        return;
    }
    const std::string script = storages.dir.file("getscores.lua");
    std::ofstream(script) << "wrk.method = \"POST\"\n"
                             "wrk.body = \"action=GetScores\"\n"
                             "wrk.headers[\"Content-Type\"] = "
                             "\"application/x-www-form-urlencoded\"\n";
    std::unique_ptr<SlowClients> trickle;
    if (slow) {
        trickle = std::make_unique<SlowClients>(server.port(), kSlowConnections);
    }
    std::string out;
    for (auto _ : state) {
        out = capture({"wrk", "-t", std::to_string(std::min(connections, 4)), "-c",
                       std::to_string(connections), "-d", kRunSeconds, "--latency", "-s", script,
                       "http://127.0.0.1:" + std::to_string(server.port()) + "/LeaderBoard.php"});
    }
    if (out.empty()) {
        state.SkipWithError("wrk did not run (scripts/setup.sh --test installs it)");
        return;
    }
    const double perSecond = number(out, std::regex(R"(Requests/sec:\s+([0-9.]+))"));
    const double non2xx =
        std::max(0.0, number(out, std::regex(R"(Non-2xx or 3xx responses: (\d+))")));
    std::smatch errors;
    double socketErrors = 0;
    if (std::regex_search(out, errors,
                          std::regex(R"(connect (\d+), read (\d+), write (\d+), timeout (\d+))"))) {
        for (int i = 1; i <= 4; ++i) {
            socketErrors += std::stod(errors[i]);
        }
    }
    state.counters["req/s"] = perSecond;
    state.counters["p99_ms"] = latencyMs(out, std::regex(R"(99%\s+([0-9.]+)(us|ms|s)\b)"));
    state.counters["failed"] = non2xx + socketErrors;
    state.counters["slow_open"] = trickle ? static_cast<double>(trickle->open()) : 0.0;
    state.counters["peak_MiB"] = server.peakMiB();
}

void BM_RedisBenchmark_ZRevRange(benchmark::State& state) {
    Storages& storages = Storages::get();
    if (!storages.redis.ready()) {
        state.SkipWithError("redis-server did not start");
        return;
    }
    std::string out;
    for (auto _ : state) {
        out = capture({"redis-benchmark", "-p", std::to_string(storages.redis.port()), "-c",
                       std::to_string(state.range(0)), "-n", "300000", "--csv", "ZREVRANGE",
                       "{bench}:ranking", "0", "9"});
    }
    // "test","rps","avg_latency_ms","min_latency_ms","p50_latency_ms","p95_latency_ms",
    // "p99_latency_ms","max_latency_ms"
    std::smatch row;
    if (!std::regex_search(
            out, row,
            std::regex(
                R"xx("ZREVRANGE[^"]*","([0-9.]+)","[0-9.]+","[0-9.]+","[0-9.]+","[0-9.]+","([0-9.]+)")xx"))) {
        state.SkipWithError(("redis-benchmark said: " + out).c_str());
        return;
    }
    state.counters["req/s"] = std::stod(row[1]);
    state.counters["p99_ms"] = std::stod(row[2]);
}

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
