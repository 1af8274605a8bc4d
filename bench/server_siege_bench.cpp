// The score server under a crowd of addresses, as a deployment sees it: columnhop-scores over
// HTTPS with the game's page, on loopback, while the bench holds
//   - 6,400 idle connections from 200 addresses (each did its handshake and one request),
//   - 3,600 half-open TLS handshakes from 120 addresses (part of a hello, then nothing),
//   - 2,560 stalled downloads from 80 addresses (a page file asked for and never read),
// every one opened again as soon as the server closes it, each address in a /24 of its own.
// Meanwhile players, each from an address of its own, open a new connection, shake hands and ask
// for the table, a few times a second. Each row prints the players' share of answered requests,
// their 99th percentile latency (the handshake included), the server's resident memory at its peak
// under the crowd and after it, and how many of the crowd's connections were open.
//
// Also the page revisited: the bytes a browser moves for a second visit of the page, once the
// first has filled its cache, beside those of the first visit.
//
// BASELINE=/path/to/an/older/columnhop-scores runs every row against that build too. Needs
// openssl (scripts/setup.sh --test). Run the release build: ./bench/server_load.sh

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "support/ServerProcess.h"

namespace {

using namespace ch;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kIdleAddresses = 200;
constexpr int kIdlePerAddress = 32;
constexpr int kHalfOpenAddresses = 120;
constexpr int kHalfOpenPerAddress = 30;
constexpr int kStalledAddresses = 80;
constexpr int kStalledPerAddress = 32;
constexpr int kPlayers = 16;
constexpr auto kSettle = 5s;    // the crowd gathers before the players come
constexpr auto kMeasure = 10s;  // the players play
constexpr auto kAfter = 12s;    // the crowd has gone; the server hands back its memory

// A loopback address of its own /24 for each number.
std::string crowdAddress(int n) {
    return "127." + std::to_string(1 + n / 250) + "." + std::to_string(n % 250) + ".1";
}

// The game's page from the web build when there is one, else a stand-in of its sizes: the
// page, its script and its module, names carrying their hashes.
fs::path pageFolder(const test::TempDir& dir) {
    const fs::path built = fs::path(CH_SOURCE_DIR) / "build/web/page";
    std::error_code error;
    if (fs::exists(built / "index.html", error)) {
        return built;
    }
    const fs::path page = dir.file("page");
    fs::create_directories(page);
    std::mt19937 random(7);
    std::string module(3'300'000, '\0');
    for (char& c : module) {
        c = static_cast<char>(random());
    }
    std::ofstream(page / "index.html") << std::string(20'000, 'h');
    std::ofstream(page / "columnhop.0123456789abcdef.js") << std::string(250'000, 'j');
    std::ofstream(page / "columnhop.0123456789abcdef.wasm", std::ios::binary) << module;
    return page;
}

// The largest file of the page: what the stalled downloads ask for.
std::string largestFile(const fs::path& page) {
    std::string name;
    std::uintmax_t size = 0;
    for (const auto& entry : fs::directory_iterator(page)) {
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && !file.ends_with(".br") && !file.ends_with(".gz") &&
            entry.file_size() > size) {
            size = entry.file_size();
            name = file;
        }
    }
    return name;
}

// A client's TLS: no check of the server's certificate (it is the bench's own).
class TlsClient {
  public:
    TlsClient() : context_(SSL_CTX_new(TLS_client_method())) {
        SSL_CTX_set_verify(context_, SSL_VERIFY_NONE, nullptr);
        SSL_CTX_set_session_cache_mode(context_, SSL_SESS_CACHE_OFF);
    }
    ~TlsClient() { SSL_CTX_free(context_); }
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    // A connection from `source` with its handshake done, or -1. Blocking, within `wait`.
    int open(int port, const std::string& source, SSL** ssl, std::chrono::milliseconds wait,
             int receiveBuffer = 0) const {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) {
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        const timeval timeout{static_cast<time_t>(wait.count() / 1000),
                              static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(fd);
            return -1;
        }
        *ssl = SSL_new(context_);
        SSL_set_fd(*ssl, fd);
        if (SSL_connect(*ssl) != 1) {
            SSL_free(*ssl);
            *ssl = nullptr;
            ERR_clear_error();
            close(fd);
            return -1;
        }
        return fd;
    }

  private:
    SSL_CTX* context_;
};

// Writes a request and, with `readReply`, reads its reply's head and as much body as it says;
// gives the status (0 when none came).
int exchange(SSL* ssl, const std::string& request, bool readReply) {
    if (SSL_write(ssl, request.data(), static_cast<int>(request.size())) <= 0) {
        return 0;
    }
    if (!readReply) {
        return 0;
    }
    std::string got;
    char buffer[4096];
    std::size_t whole = std::string::npos;
    while (whole == std::string::npos || got.size() < whole) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
        const auto end = got.find("\r\n\r\n");
        if (whole == std::string::npos && end != std::string::npos) {
            const auto length = got.find("Content-Length: ");
            whole = end + 4 + (length < end ? std::stoul(got.substr(length + 16)) : std::size_t{0});
        }
    }
    return got.starts_with("HTTP/1.1 ") ? std::atoi(got.c_str() + 9) : 0;
}

// One part of the crowd: connections of one kind from some addresses, each opened again as soon
// as the server closes it, by a few threads of their own until the crowd goes.
class Crowd {
  public:
    enum class Kind { Idle, HalfOpen, Stalled };

    Crowd(const TlsClient& tls, int port, Kind kind, int firstAddress, int addresses, int each,
          std::size_t threads, std::string path = {})
        : tls_(tls), port_(port), kind_(kind), path_(std::move(path)) {
        for (int a = 0; a < addresses; ++a) {
            for (int i = 0; i < each; ++i) {
                members_.emplace_back(crowdAddress(firstAddress + a), -1);
            }
        }
        for (std::size_t t = 0; t < threads; ++t) {
            threads_.emplace_back([this, t, threads] {
                while (running_) {
                    keepUp(t, threads);
                    std::this_thread::sleep_for(20ms);
                }
            });
        }
    }
    ~Crowd() {
        running_ = false;
        for (auto& thread : threads_) {
            thread.join();
        }
        for (auto& member : members_) {
            if (member.fd >= 0) {
                close(member.fd);
            }
        }
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    int open() const {
        return static_cast<int>(std::count_if(members_.begin(), members_.end(),
                                              [](const Member& m) { return m.fd >= 0; }));
    }

  private:
    struct Member {
        std::string source;
        std::atomic<int> fd;
        Member(std::string s, int f) : source(std::move(s)), fd(f) {}
        Member(Member&& other) noexcept : source(std::move(other.source)), fd(other.fd.load()) {}
    };

    void keepUp(std::size_t thread, std::size_t threads) {
        for (std::size_t i = thread; i < members_.size() && running_; i += threads) {
            Member& member = members_[i];
            if (member.fd >= 0) {
                pollfd ready{member.fd, POLLRDHUP, 0};
                if (poll(&ready, 1, 0) <= 0 || !(ready.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
                    continue;
                }
                close(member.fd);
                member.fd = -1;
            }
            member.fd = openOne(member.source);
        }
    }

    int openOne(const std::string& source) const {
        if (kind_ == Kind::HalfOpen) {
            const int fd = test::connectLoopbackFrom(port_, source);
            if (fd >= 0) {
                // A record head that promises a 512-byte hello, and 40 bytes of it.
                std::string part("\x16\x03\x01\x02\x00", 5);
                part += std::string(40, '\x01');
                send(fd, part.data(), part.size(), MSG_NOSIGNAL);
            }
            return fd;
        }
        SSL* ssl = nullptr;
        const bool stalled = kind_ == Kind::Stalled;
        const int fd = tls_.open(port_, source, &ssl, 3000ms, stalled ? 4096 : 0);
        if (fd < 0) {
            return -1;
        }
        const std::string request =
            stalled ? "GET /" + path_ + " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: identity\r\n\r\n"
                    : "POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
                      "application/x-www-form-urlencoded\r\nContent-Length: 16\r\n\r\n"
                      "action=GetScores";
        exchange(ssl, request, !stalled);
        // The connection stays; its TLS state is the server's problem, not the crowd's.
        SSL_free(ssl);
        return fd;
    }

    const TlsClient& tls_;
    int port_;
    Kind kind_;
    std::string path_;
    std::vector<Member> members_;
    std::atomic<bool> running_{true};
    std::vector<std::thread> threads_;
};

// Players, each a new connection, a handshake and a GetScores at a time, until `until`; a
// reply other than 200, or none within 5 s, counts as not served.
struct PlayerFigures {
    int asked = 0;
    int answered = 0;
    int noHandshake = 0;  ///< the connection or its handshake failed
    int noReply = 0;      ///< no reply came on the connection
    std::vector<double> latenciesMs;
};

PlayerFigures play(const TlsClient& tls, int port, Clock::time_point until) {
    PlayerFigures all;
    std::mutex mutex;
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p) {
        players.emplace_back([&, p] {
            PlayerFigures mine;
            // Players come from all over: each from an address of a /24 of its own.
            const std::string address = "127.0." + std::to_string(1 + p) + ".2";
            while (Clock::now() < until) {
                const auto started = Clock::now();
                SSL* ssl = nullptr;
                const int fd = tls.open(port, address, &ssl, 5000ms);
                int status = 0;
                if (fd >= 0) {
                    status = exchange(ssl,
                                      "POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                      "application/x-www-form-urlencoded\r\nContent-Length: 16\r\n"
                                      "Connection: close\r\n\r\naction=GetScores",
                                      true);
                    SSL_free(ssl);
                    close(fd);
                }
                ++mine.asked;
                mine.answered += status == 200;
                mine.noHandshake += fd < 0;
                mine.noReply += fd >= 0 && status == 0;
                mine.latenciesMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - started).count());
                std::this_thread::sleep_for(10ms);  // a player's pace, not a load test's
            }
            std::lock_guard lock(mutex);
            all.asked += mine.asked;
            all.answered += mine.answered;
            all.noHandshake += mine.noHandshake;
            all.noReply += mine.noReply;
            all.latenciesMs.insert(all.latenciesMs.end(), mine.latenciesMs.begin(),
                                   mine.latenciesMs.end());
        });
    }
    for (auto& player : players) {
        player.join();
    }
    return all;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return -1.0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

struct Site {
    test::TempDir dir;
    fs::path page = pageFolder(dir);
    std::string cert = dir.file("cert.pem");
    std::string key = dir.file("key.pem");
    bool certified = test::makeSelfSignedCert(cert, key);
};

void BM_Siege(benchmark::State& state, bool baseline) {
    static Site site;
    // OpenSSL writes to sockets the server may have closed.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string binary = baseline ? bench::baselineServer() : std::string();
    if (baseline && binary.empty()) {
        state.SkipWithError("BASELINE names no older columnhop-scores");
        return;
    }
    if (!site.certified) {
        state.SkipWithError("openssl could not make a certificate");
        return;
    }
    test::TempDir data;
    bench::ServerProcess server(
        {"--cert", site.cert, "--key", site.key, "--db", data.file("scores.db"), "--web-root",
         site.page.string(), "--rate-limit", "0"},
        binary, true);
    if (!server.ready()) {
        state.SkipWithError("columnhop-scores did not start");
        return;
    }
    const TlsClient tls;
    PlayerFigures figures;
    double peak = 0.0;
    int idleOpen = 0;
    int halfOpenOpen = 0;
    int stalledOpen = 0;
    for (auto _ : state) {
        {
            Crowd idle(tls, server.port(), Crowd::Kind::Idle, 0, kIdleAddresses, kIdlePerAddress,
                       8);
            Crowd halfOpen(tls, server.port(), Crowd::Kind::HalfOpen, kIdleAddresses,
                           kHalfOpenAddresses, kHalfOpenPerAddress, 2);
            Crowd stalled(tls, server.port(), Crowd::Kind::Stalled,
                          kIdleAddresses + kHalfOpenAddresses, kStalledAddresses,
                          kStalledPerAddress, 4, largestFile(site.page));
            std::this_thread::sleep_for(kSettle);
            std::atomic<bool> sampling{true};
            std::thread sampler([&] {
                while (sampling) {
                    peak = std::max(peak, server.residentMiB());
                    std::this_thread::sleep_for(200ms);
                }
            });
            figures = play(tls, server.port(), Clock::now() + kMeasure);
            idleOpen = idle.open();
            halfOpenOpen = halfOpen.open();
            stalledOpen = stalled.open();
            sampling = false;
            sampler.join();
        }
        std::this_thread::sleep_for(kAfter);
    }
    state.counters["served_%"] = figures.asked > 0 ? 100.0 * figures.answered / figures.asked : 0.0;
    state.counters["asked"] = figures.asked;
    state.counters["no_handshake"] = figures.noHandshake;
    state.counters["no_reply"] = figures.noReply;
    state.counters["p50_ms"] = percentile(figures.latenciesMs, 0.50);
    state.counters["p99_ms"] = percentile(figures.latenciesMs, 0.99);
    state.counters["rss_peak_MiB"] = peak;
    state.counters["rss_after_MiB"] = server.residentMiB();
    state.counters["idle_open"] = idleOpen;
    state.counters["halfopen_open"] = halfOpenOpen;
    state.counters["stalled_open"] = stalledOpen;
}

// One GET of `path` on a connection of its own, with more header lines; the bytes that came
// back (head and body) and the reply's head.
std::pair<std::size_t, test::HttpAnswer> fetch(int port, const std::string& path,
                                               const std::string& headers) {
    const std::string raw = test::exchange(
        port, "GET /" + path + " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: br, gzip\r\n" + headers +
                  "Connection: close\r\n\r\n");
    const auto answers = test::parseAnswers(raw);
    return {raw.size(), answers.empty() ? test::HttpAnswer{} : answers.front()};
}

// A visit of the page, then another: the second asks again only for what its cache may not
// keep for good (a browser keeps an immutable file without asking), with the validators the
// first gave; a file that came with neither a lifetime nor a validator is fetched whole again.
void BM_PageRevisit(benchmark::State& state, bool baseline) {
    static Site site;
    const std::string binary = baseline ? bench::baselineServer() : std::string();
    if (baseline && binary.empty()) {
        state.SkipWithError("BASELINE names no older columnhop-scores");
        return;
    }
    test::TempDir data;
    bench::ServerProcess server(
        {"--db", data.file("scores.db"), "--web-root", site.page.string(), "--rate-limit", "0"},
        binary);
    if (!server.ready()) {
        state.SkipWithError("columnhop-scores did not start");
        return;
    }
    std::size_t first = 0;
    std::size_t again = 0;
    int files = 0;
    for (auto _ : state) {
        first = again = 0;
        files = 0;
        for (const auto& entry : fs::directory_iterator(site.page)) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".br") || name.ends_with(".gz")) {
                continue;
            }
            ++files;
            const auto [bytes, answer] = fetch(server.port(), name, "");
            first += bytes;
            if (answer.header("Cache-Control").find("immutable") != std::string::npos) {
                continue;
            }
            std::string validators;
            if (!answer.header("ETag").empty()) {
                validators += "If-None-Match: " + answer.header("ETag") + "\r\n";
            }
            if (!answer.header("Last-Modified").empty()) {
                validators += "If-Modified-Since: " + answer.header("Last-Modified") + "\r\n";
            }
            again += fetch(server.port(), name, validators).first;
        }
    }
    state.counters["files"] = files;
    state.counters["first_visit_bytes"] = static_cast<double>(first);
    state.counters["revisit_bytes"] = static_cast<double>(again);
}

BENCHMARK_CAPTURE(BM_Siege, ThisBuild, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Siege, Baseline, true)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageRevisit, ThisBuild, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageRevisit, Baseline, true)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
