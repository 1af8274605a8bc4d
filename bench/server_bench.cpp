// Throughput of the score server's "GetScores" with 100,000 names on SQLite and on Redis, from a
// load client of a few kept-alive connections on loopback; and the cost of one
// CurlHttpClient::poll() with ten requests in flight.
//
// Run the release build: ./build/release/bench/server_bench

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/net/RawSocketServer.h"
#include "../tests/server/ServerTestSupport.h"
#include "engine/net/CurlHttpClient.h"
#include "server/NameRules.h"
#include "server/RedisScoreBoard.h"
#include "server/ScoreRules.h"
#include "server/ScoreServer.h"
#include "server/SqliteScoreBoard.h"

namespace {

using namespace ch;

constexpr int kNames = 100'000;
constexpr int kConnections = 8;
constexpr int kRequestsPerConnection = 500;

class NullLog final : public Log {
  public:
    void write(std::string_view) override {}
};

// Fills a board with kNames rows, each under its own key, scores spread with many ties.
void fill(server::ScoreBoard& board) {
    const server::NameRules rules;
    for (int i = 0; i < kNames; ++i) {
        const std::string name = "user" + std::to_string(100000000 + i);
        board.addScore({name, rules.skeletonOf(name), server::hashKey("bench-key-" + name)},
                       (i * 7919) % 50000, server::ClaimRules{}, 10);
    }
}

// One kept-alive connection posting "GetScores" and reading each reply in full.
class LoadConnection {
  public:
    explicit LoadConnection(int port) : port_(port) { open(); }
    ~LoadConnection() { close(fd_); }

    // Gives false when the reply was not a 200.
    bool getScores() {
        static const std::string request =
            "POST /LeaderBoard.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 16\r\n\r\n"
            "action=GetScores";
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) ==
                    static_cast<ssize_t>(request.size()) &&
                readReply()) {
                return status_ == 200;
            }
            // The server closes a connection after many requests; open a new one.
            close(fd_);
            open();
        }
        return false;
    }

  private:
    void open() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        buffer_.clear();
    }

    bool readReply() {
        std::size_t headerEnd = std::string::npos;
        while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) {
                return false;
            }
        }
        status_ = std::atoi(buffer_.c_str() + 9);
        const auto lengthAt = buffer_.find("Content-Length: ");
        const std::size_t length =
            lengthAt < headerEnd ? std::strtoul(buffer_.c_str() + lengthAt + 16, nullptr, 10) : 0;
        while (buffer_.size() < headerEnd + 4 + length) {
            if (!fill()) {
                return false;
            }
        }
        buffer_.erase(0, headerEnd + 4 + length);
        return true;
    }

    bool fill() {
        char chunk[8192];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int port_;
    int fd_ = -1;
    int status_ = 0;
    std::string buffer_;
};

// kConnections connections at once, each sending its requests one after another.
void runLoad(benchmark::State& state, int port) {
    std::vector<std::unique_ptr<LoadConnection>> connections;
    for (int c = 0; c < kConnections; ++c) {
        connections.push_back(std::make_unique<LoadConnection>(port));
    }
    std::atomic<long> failed{0};
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (auto& connection : connections) {
            clients.emplace_back([&connection, &failed] {
                for (int i = 0; i < kRequestsPerConnection; ++i) {
                    failed += connection->getScores() ? 0 : 1;
                }
            });
        }
        for (auto& client : clients) {
            client.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * kConnections * kRequestsPerConnection);
    state.counters["failed"] = static_cast<double>(failed.load());
    state.counters["connections"] = kConnections;
}

// Fills the storage that `options` name through `board`, then serves it and runs the load.
template <class Board, class BoardOptions>
void loadServer(benchmark::State& state, server::ServerOptions options,
                const BoardOptions& boardOptions) {
    options.rateLimit = 0;
    options.threads = 16;
    {
        Board board(boardOptions);
        fill(board);
    }
    std::string error;
    auto server = server::ScoreServer::start(options, &error);
    if (!server) {
        state.SkipWithError(error.c_str());
        return;
    }
    runLoad(state, server->port());
}

void BM_GetScores_Sqlite(benchmark::State& state) {
    test::TempDir dir;
    server::ServerOptions options;
    options.dbPath = dir.file("scores.db");
    loadServer<server::SqliteScoreBoard>(state, options, options.dbPath);
}
BENCHMARK(BM_GetScores_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GetScores_Redis(benchmark::State& state) {
    test::RedisProcess redis;
    if (!redis.ready()) {
        state.SkipWithError("redis-server did not start");
        return;
    }
    server::ServerOptions options;
    options.redis = server::RedisOptions{{"127.0.0.1", redis.port()}, "bench"};
    loadServer<server::RedisScoreBoard>(state, options, *options.redis);
}
BENCHMARK(BM_GetScores_Redis)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Ten requests waiting on a server that never answers: the price of a frame's poll while
// transfers are open.
void BM_Poll_TenWaiting(benchmark::State& state) {
    test::RawSocketServer silent;
    NullLog log;
    {
        CurlHttpClient client(log);
        std::vector<std::shared_ptr<const HttpReply>> replies;
        for (int i = 0; i < 10; ++i) {
            replies.push_back(client.postForm(silent.url(), {{"action", "GetScores"}}));
        }
        for (int i = 0; i < 100; ++i) {  // let the connections settle
            client.poll();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        for (auto _ : state) {
            client.poll();
        }
        state.counters["inFlight"] = static_cast<double>(client.inFlight());
    }
}
BENCHMARK(BM_Poll_TenWaiting)->Unit(benchmark::kMicrosecond);

// Ten requests kept in flight against the real server: each round posts a new request for every
// completed one and polls, so it times the whole per-frame client work under steady traffic.
void BM_PollAndRefill_TenBusy(benchmark::State& state) {
    test::TempDir dir;
    server::ServerOptions options;
    options.rateLimit = 0;
    options.dbPath = dir.file("scores.db");
    std::string error;
    auto server = server::ScoreServer::start(options, &error);
    if (!server) {
        state.SkipWithError(error.c_str());
        return;
    }
    NullLog log;
    long completed = 0;
    {
        CurlHttpClient client(log);
        std::vector<std::shared_ptr<const HttpReply>> replies(10);
        for (auto _ : state) {
            for (auto& reply : replies) {
                if (!reply || reply->done()) {
                    completed += reply ? 1 : 0;
                    reply = client.postForm(server->url(), {{"action", "GetScores"}});
                }
            }
            client.poll();
        }
    }
    state.counters["completed/s"] =
        benchmark::Counter(static_cast<double>(completed), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PollAndRefill_TenBusy)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
