// The score server against clients that try to starve it, fill its memory or desync it, all on
// loopback and each bounded in time.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "engine/net/FormEncoding.h"
#include "server/ScoreServer.h"
#include "server/ServerTestSupport.h"

namespace ch::server {
namespace {

using namespace std::chrono_literals;

const std::string kKey = "install-key-0123456789";

std::string form(const std::vector<FormField>& fields) {
    return encodeForm(fields);
}

std::string post(const std::string& body, const std::string& extraHeaders = "") {
    return "POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

const std::string kSmuggled =
    post(form({{"action", "AddScore"}, {"username", "smuggled"}, {"score", "7"}, {"key", kKey}}));

// Resident memory of this process (the server runs in it), in bytes.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A connection that sends a request one byte at a time and never finishes it.
class Trickler {
  public:
    explicit Trickler(int port) : fd_(test::connectLoopback(port)) {}
    ~Trickler() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Trickler(const Trickler&) = delete;
    Trickler& operator=(const Trickler&) = delete;

    bool open() const { return fd_ >= 0; }
    // Sends the next byte of an endless header; false once the server has hung up.
    bool drip() {
        static const std::string head = "POST /LeaderBoard.php HTTP/1.1\r\nX-Pad: ";
        const char byte = sent_ < head.size() ? head[sent_] : 'a';
        ++sent_;
        return send(fd_, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
    }
    int fd() const { return fd_; }

  private:
    int fd_;
    std::size_t sent_ = 0;
};

// Connections from many loopback addresses that hold a slot each, as a crowd of machines does:
// idle ones send nothing, trickling ones a byte of an endless head now and then; every one the
// server closes is opened again at once, until the horde stops.
class Horde {
  public:
    enum class Kind { Idle, Trickle, HalfHello };

    Horde(int port, std::vector<std::string> sources, int perSource, Kind kind)
        : port_(port), kind_(kind) {
        for (const auto& source : sources) {
            for (int i = 0; i < perSource; ++i) {
                members_.push_back({source, -1, 0});
            }
        }
        for (auto& member : members_) {
            open(member);
        }
        thread_ = std::thread([this] {
            while (running_) {
                keepUp();
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~Horde() {
        running_ = false;
        thread_.join();
        for (auto& member : members_) {
            if (member.fd >= 0) {
                close(member.fd);
            }
        }
    }
    Horde(const Horde&) = delete;
    Horde& operator=(const Horde&) = delete;

    /// How many times the server closed one of them.
    int closedByServer() const { return closed_; }

  private:
    struct Member {
        std::string source;
        int fd;
        std::size_t sent;
    };
    void open(Member& member) {
        member.fd = test::connectLoopbackFrom(port_, member.source);
        member.sent = 0;
        if (member.fd >= 0 && kind_ == Kind::HalfHello) {
            // A TLS record head that promises a 512-byte hello, and 40 bytes of it.
            std::string part("\x16\x03\x01\x02\x00", 5);
            part += std::string(40, '\x01');
            send(member.fd, part.data(), part.size(), MSG_NOSIGNAL);
        }
    }
    void keepUp() {
        static const std::string head = "POST /LeaderBoard.php HTTP/1.1\r\nX-Pad: ";
        for (auto& member : members_) {
            if (member.fd < 0 || test::closedBy(member.fd, 0ms)) {
                if (member.fd >= 0) {
                    close(member.fd);
                    ++closed_;
                }
                open(member);
                continue;
            }
            if (kind_ == Kind::Trickle) {
                const char byte = member.sent < head.size() ? head[member.sent] : 'a';
                member.sent += send(member.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
            }
        }
    }

    int port_;
    Kind kind_;
    std::vector<Member> members_;
    std::atomic<int> closed_{0};
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// `count` loopback addresses, each in a group (/24) of its own.
std::vector<std::string> spreadAddresses(int count, int first = 1) {
    std::vector<std::string> addresses;
    for (int i = first; i < first + count; ++i) {
        addresses.push_back("127." + std::to_string(i / 250 + 1) + "." + std::to_string(i % 250) +
                            ".1");
    }
    return addresses;
}

class HostileClientsTest : public testing::Test {
  protected:
    std::unique_ptr<ScoreServer> start() {
        options_.dbPath = dir_.file("scores.db");
        std::string error;
        auto server = ScoreServer::start(options_, &error);
        EXPECT_TRUE(server) << error;
        return server;
    }
    std::string table(int port) { return test::httpPost(port, "action=GetScores").body; }

    test::TempDir dir_;
    ServerOptions options_ = [] {
        ServerOptions o;
        o.rateLimit = 0;
        o.threads = 2;
        o.acceptUnverified = true;  // the plain protocol
        return o;
    }();
};

// A crowd of addresses that holds more connections than the server has, idle or trickling,
// does not keep a player out: the connections that have waited longest for their clients are
// closed to make room, the crowd's addresses get no more of it, and every player's request is
// answered.
TEST_F(HostileClientsTest, HordesOverTheCapLeavePlayersServed) {
    options_.maxConnections = 200;
    auto server = start();
    ASSERT_TRUE(server);
    const int port = server->port();
    Horde idle(port, spreadAddresses(10), 16, Horde::Kind::Idle);
    Horde trickling(port, spreadAddresses(10, 20), 16, Horde::Kind::Trickle);
    std::this_thread::sleep_for(300ms);  // both hordes are in, and over the cap
    int served = 0;
    for (int player = 0; player < 50; ++player) {
        const auto answer = test::httpPostFrom(port, "127.0.0.1", "action=GetScores");
        served += answer.status == 200;
        EXPECT_EQ(answer.status, 200) << player << ": " << answer.body;
    }
    EXPECT_EQ(served, 50);
    // The hordes were over the cap: the server turned many away or closed them.
    EXPECT_GT(idle.closedByServer() + trickling.closedByServer(), 20);
}

// One group of addresses (an IPv4 /24) holds only its share of the connections, however many
// addresses it uses; its neighbours in other groups are not held up.
TEST_F(HostileClientsTest, CapsConnectionsPerGroup) {
    options_.maxConnectionsPerGroup = 10;
    auto server = start();
    ASSERT_TRUE(server);
    const int port = server->port();
    std::vector<int> held;
    for (int i = 1; i <= 10; ++i) {
        const int fd = test::connectLoopbackFrom(port, "127.0.9." + std::to_string(i));
        ASSERT_GE(fd, 0);
        const std::string ping = post("action=GetScores");
        send(fd, ping.data(), ping.size(), MSG_NOSIGNAL);
        ASSERT_TRUE(test::readFor(fd, 5s, "\r\n\r\n").starts_with("HTTP/1.1 200")) << i;
        held.push_back(fd);
    }
    const auto refused =
        test::parseAnswers(test::exchangeFrom(port, "127.0.9.200", post("action=GetScores")));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 429);
    EXPECT_EQ(refused[0].body, "too many connections from your network");
    EXPECT_EQ(test::httpPostFrom(port, "127.0.10.1", "action=GetScores").status, 200);
    for (int fd : held) {
        close(fd);
    }
}

// A POST over HTTPS with libcurl, as the game posts; the status, or minus curl's error.
int postTls(const std::string& url, const std::string& caFile, const std::string& body) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t, size_t n, void*) { return n; });
    const CURLcode done = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return done == CURLE_OK ? static_cast<int>(status) : -static_cast<int>(done);
}

// Handshakes begun and never finished (part of a hello, then nothing) cost the server next to
// nothing until the hello is whole, end at the handshake's time, and leave room for players.
TEST_F(HostileClientsTest, HalfOpenHandshakesCostLittleAndEnd) {
    const std::string cert = dir_.file("cert.pem");
    const std::string key = dir_.file("key.pem");
    ASSERT_TRUE(test::makeSelfSignedCert(cert, key)) << "the openssl command is needed";
    options_.certFile = cert;
    options_.keyFile = key;
    options_.handshakeSeconds = 2;
    options_.maxHandshakes = 200;
    auto server = start();
    ASSERT_TRUE(server);
    const std::size_t before = residentBytes();
    int closed = 0;
    {
        Horde halfOpen(server->port(), spreadAddresses(30), 20, Horde::Kind::HalfHello);
        std::this_thread::sleep_for(500ms);
        // Asio's TLS stream took about 90 KiB for each: 600 of them would be 54 MiB.
        EXPECT_LT(residentBytes(), before + 16 * 1024 * 1024);
        for (int player = 0; player < 10; ++player) {
            EXPECT_EQ(postTls(server->url(), cert, "action=GetScores"), 200) << player;
        }
        // Past the cap of handshakes the oldest go; the rest at the handshake's time (and a
        // margin for a loaded machine).
        std::this_thread::sleep_for(3s);
        closed = halfOpen.closedByServer();
    }
    EXPECT_GE(closed, 600);
}

// Hundreds of connections trickling header bytes hold no thread: players are served meanwhile,
// and each trickle is cut off with 408 when its request time is up, however steady the drip.
TEST_F(HostileClientsTest, SlowClientsDoNotStarvePlayers) {
    options_.requestSeconds = 2;
    options_.maxConnectionsPerAddress = 1000;
    options_.maxConnectionsPerGroup = 1000;
    auto server = start();
    ASSERT_TRUE(server);
    const int port = server->port();
    std::vector<std::unique_ptr<Trickler>> slow;
    for (int i = 0; i < 300; ++i) {
        slow.push_back(std::make_unique<Trickler>(port));
        ASSERT_TRUE(slow.back()->open()) << i;
        slow.back()->drip();
    }
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        while (dripping) {
            for (auto& t : slow) {
                t->drip();
            }
            std::this_thread::sleep_for(200ms);
        }
    });
    for (int player = 0; player < 6; ++player) {
        const auto answer =
            test::httpPost(port, form({{"action", "AddScore"},
                                       {"username", "player" + std::to_string(player)},
                                       {"score", std::to_string(10 + player)},
                                       {"key", kKey + std::to_string(player)}}));
        EXPECT_EQ(answer.status, 200) << player;
    }
    EXPECT_EQ(table(port), "player5,15,player4,14,player3,13,player2,12,player1,11,player0,10");
    // Every trickle ends within its request time plus a margin for a loaded machine.
    int cut = 0;
    for (auto& t : slow) {
        const std::string said = test::readFor(t->fd(), 10s, "\r\n\r\n");
        cut += said.starts_with("HTTP/1.1 408");
    }
    dripping = false;
    drip.join();
    EXPECT_EQ(cut, 300);
}

// Compressed and chunked bodies are refused on their headers: the body is never read or
// inflated, memory stays flat and the connection ends.
TEST_F(HostileClientsTest, CodedBodiesAreRefusedBeforeTheirBytes) {
    auto server = start();
    ASSERT_TRUE(server);
    const std::string bomb(64 * 1024, '\xff');  // stands for a small body that inflates a lot
    const struct {
        const char* header;
        int status;
    } cases[] = {
        {"Content-Encoding: br\r\n", 415},
        {"Content-Encoding: gzip\r\n", 415},
        {"Content-Encoding: identity\r\nContent-Encoding: deflate\r\n", 415},
        {"Transfer-Encoding: chunked\r\n", 411},
        {"Transfer-Encoding: gzip, chunked\r\n", 411},
    };
    const std::size_t before = residentBytes();
    for (int round = 0; round < 6; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.header);
            const std::string head =
                "POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
                "application/x-www-form-urlencoded\r\n" +
                std::string(c.header) + "\r\n";
            const int fd = test::connectLoopback(server->port());
            ASSERT_GE(fd, 0);
            // Only the head goes out first: the answer must come without the body.
            ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(head.size()));
            const auto answers = test::parseAnswers(test::readFor(fd, 5s, "\r\n\r\n"));
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(answers[0].status, c.status);
            send(fd, bomb.data(), bomb.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            EXPECT_TRUE(test::closedBy(fd, 5s));
            close(fd);
        }
    }
    // Far less than one inflated body (bytes); the server buffers at most a request head each.
    EXPECT_LT(residentBytes(), before + 32 * 1024 * 1024);
    EXPECT_EQ(table(server->port()), "");
}

// A request line or header that never ends is cut off at 8 KiB with 431.
TEST_F(HostileClientsTest, EndlessHeadsAreCutOff) {
    auto server = start();
    ASSERT_TRUE(server);
    std::string manyLines = "POST /LeaderBoard.php HTTP/1.1\r\n";
    while (manyLines.size() < 20000) {
        manyLines += "X-Pad: " + std::string(100, 'p') + "\r\n";
    }
    std::string manyFields = "POST /LeaderBoard.php HTTP/1.1\r\n";
    for (int i = 0; i < 65; ++i) {
        manyFields += "X-F" + std::to_string(i) + ": 1\r\n";
    }
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"GET /" + std::string(20000, 'a'), 431},  // no line end
        {"POST /LeaderBoard.php HTTP/1.1\r\nX-Pad: " + std::string(20000, 'b'), 431},
        {manyLines, 431},
        {manyFields + "\r\n", 431},
    };
    for (const auto& c : cases) {
        const auto answers = test::parseAnswers(test::exchange(server->port(), c.request, 5s));
        ASSERT_EQ(answers.size(), 1u) << c.request.substr(0, 40);
        EXPECT_EQ(answers[0].status, c.status);
    }
    // 64 fields are still taken.
    std::string fields;
    for (int i = 0; i < 60; ++i) {
        fields += "X-F" + std::to_string(i) + ": 1\r\n";
    }
    const auto answers = test::parseAnswers(test::exchange(
        server->port(), post("action=GetScores", fields + "Connection: close\r\n"), 5s));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 200);
}

// A refused request ends its connection, so whatever follows it is never run as a request.
TEST_F(HostileClientsTest, ASmuggledBodyIsNeverRun) {
    auto server = start();
    ASSERT_TRUE(server);
    const std::string length = std::to_string(kSmuggled.size());
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"GET /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\n\r\n" +
             kSmuggled,
         405},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n" +
             kSmuggled,
         411},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 5000\r\n\r\n" +
             kSmuggled,
         413},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 16\r\nContent-Length: 0\r\n\r\n" +
             kSmuggled,
         400},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 16\r\nContent-Length: 16\r\n\r\n"
         "action=GetScores" +
             kSmuggled,
         400},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 16abc\r\n\r\naction=GetScores" +
             kSmuggled,
         400},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/json\r\nContent-Length: 2\r\n\r\n{}" +
             kSmuggled,
         415},
        {"DELETE /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\n\r\n" +
             kSmuggled,
         405},
        // A folded line may hide a field from a proxy in front, or show it one the server never
        // read; a length beside any transfer coding is read differently by one or the other.
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length:\r\n 16\r\n\r\naction=GetScores" +
             kSmuggled,
         400},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nX-Note: a\r\n\tContent-Length: 0\r\n"
         "Content-Length: 16\r\n\r\naction=GetScores" +
             kSmuggled,
         400},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nTransfer-Encoding: identity\r\nContent-Length: "
         "16\r\n\r\naction=GetScores" +
             kSmuggled,
         400},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 16\r\nTransfer-Encoding: "
         "identity\r\n\r\naction=GetScores" +
             kSmuggled,
         400},
        {"POST /LeaderBoard.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\nContent-Length: "
         "16\r\n\r\naction=GetScores" +
             kSmuggled,
         400},
    };
    for (const auto& c : cases) {
        const auto answers = test::parseAnswers(test::exchange(server->port(), c.request, 5s));
        ASSERT_EQ(answers.size(), 1u) << c.request.substr(0, 120);
        EXPECT_EQ(answers[0].status, c.status) << c.request.substr(0, 120);
        EXPECT_EQ(answers[0].header("Connection"), "close");
    }
    EXPECT_EQ(table(server->port()), "");
}

// A client that waits for "100 Continue" before its body gets it, and then its answer; one that
// expects anything else is told so before it sends a byte of the body.
TEST_F(HostileClientsTest, AnswersExpectContinue) {
    auto server = start();
    ASSERT_TRUE(server);
    const std::string body =
        form({{"action", "AddScore"}, {"username", "patient"}, {"score", "3"}, {"key", kKey}});
    const std::string request = post(body, "Expect: 100-continue\r\nConnection: close\r\n");
    const std::string head = request.substr(0, request.size() - body.size());
    const int fd = test::connectLoopback(server->port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(test::readFor(fd, 5s, "\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_EQ(send(fd, body.data(), body.size(), MSG_NOSIGNAL), static_cast<ssize_t>(body.size()));
    const auto answers = test::parseAnswers(test::readFor(fd, 5s));
    close(fd);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].body, "score added");

    // The whole request at once: no interim answer is needed, none comes.
    const auto whole = test::parseAnswers(test::exchange(
        server->port(), post("action=GetScores", "Expect: 100-continue\r\nConnection: close\r\n")));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].status, 200);
    EXPECT_EQ(whole[0].body, "patient,3");

    const auto odd = test::parseAnswers(
        test::exchange(server->port(), post("action=GetScores", "Expect: something-else\r\n")));
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_EQ(odd[0].status, 417);
}

// Requests sent back to back in one segment get their replies in order on the one connection.
TEST_F(HostileClientsTest, PipelinedRequestsAreAnsweredInOrder) {
    auto server = start();
    ASSERT_TRUE(server);
    const std::string requests =
        post(form({{"action", "AddScore"}, {"username", "ali"}, {"score", "5"}, {"key", kKey}})) +
        post("action=GetScores") +
        post(form({{"action", "AddScore"}, {"username", "veli"}, {"score", "9"}, {"key", kKey}})) +
        post("action=GetScores", "Connection: close\r\n");
    const auto answers = test::parseAnswers(test::exchange(server->port(), requests, 5s));
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].body, "score added");
    EXPECT_EQ(answers[1].body, "ali,5");
    EXPECT_EQ(answers[2].body, "score added");
    EXPECT_EQ(answers[3].body, "veli,9,ali,5");
}

// An idle connection is closed after the keep-alive time; one that never sends a byte too.
TEST_F(HostileClientsTest, IdleConnectionsAreClosed) {
    options_.keepAliveSeconds = 1;
    auto server = start();
    ASSERT_TRUE(server);
    const int silent = test::connectLoopback(server->port());
    const int kept = test::connectLoopback(server->port());
    const std::string request = post("action=GetScores");
    ASSERT_EQ(send(kept, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    EXPECT_TRUE(test::readFor(kept, 5s, "\r\n\r\n").starts_with("HTTP/1.1 200"));
    EXPECT_TRUE(test::closedBy(silent, 5s));
    EXPECT_TRUE(test::closedBy(kept, 5s));
    close(silent);
    close(kept);
}

// One address may hold only its share of connections; others are still served, and a freed
// place can be taken again.
TEST_F(HostileClientsTest, CapsConnectionsPerAddress) {
    options_.maxConnectionsPerAddress = 3;
    auto server = start();
    ASSERT_TRUE(server);
    const int port = server->port();
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(test::connectLoopback(port));
    }
    // The server counts a connection once it has accepted it: make sure all three are in.
    for (int fd : held) {
        const std::string ping = post("action=GetScores");
        send(fd, ping.data(), ping.size(), MSG_NOSIGNAL);
        ASSERT_TRUE(test::readFor(fd, 5s, "\r\n\r\n").starts_with("HTTP/1.1 200"));
    }
    const int over = test::connectLoopback(port);
    const auto refused = test::parseAnswers(test::readFor(over, 5s));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 429);
    close(over);

    // Another loopback address is another client.
    const int other = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002);  // 127.0.0.2
    ASSERT_EQ(bind(other, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(connect(other, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string request = post("action=GetScores", "Connection: close\r\n");
    send(other, request.data(), request.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(test::readFor(other, 5s).starts_with("HTTP/1.1 200"));
    close(other);

    close(held.back());
    held.pop_back();
    // The server notices the close on its own time; a bounded wait for the place to free.
    int status = 0;
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        status = test::httpPost(port, "action=GetScores").status;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status, 200);
    for (int fd : held) {
        close(fd);
    }
}

// The rate limit counts the client that the trusted proxy names, and only that proxy may name
// one: behind any other peer the header is the client's own claim and is ignored.
TEST_F(HostileClientsTest, TrustedProxyNamesTheClient) {
    options_.rateLimit = 1;  // a burst of one
    const auto ask = [](int port, const std::string& forwarded) {
        const auto answers = test::parseAnswers(test::exchange(
            port, post("action=GetScores",
                       "X-Forwarded-For: " + forwarded + "\r\nConnection: close\r\n")));
        return answers.empty() ? 0 : answers[0].status;
    };
    options_.trustedProxy = "127.0.0.1";
    auto behindProxy = start();
    ASSERT_TRUE(behindProxy);
    const int port = behindProxy->port();
    EXPECT_EQ(ask(port, "198.51.100.1"), 200);
    EXPECT_EQ(ask(port, "198.51.100.1"), 429);
    EXPECT_EQ(ask(port, "198.51.100.2"), 200);
    // Only the last entry is the proxy's word: a client cannot pick its own address.
    EXPECT_EQ(ask(port, "198.51.100.9, 198.51.100.2"), 429);
    EXPECT_EQ(ask(port, "198.51.100.3, 198.51.100.4"), 200);
    // Not an address: the proxy itself is counted.
    EXPECT_EQ(ask(port, "unknown"), 200);
    EXPECT_EQ(ask(port, "unknown"), 429);

    options_.trustedProxy = "192.0.2.1";
    options_.dbPath = dir_.file("other.db");
    auto direct = start();
    ASSERT_TRUE(direct);
    EXPECT_EQ(ask(direct->port(), "198.51.100.1"), 200);
    EXPECT_EQ(ask(direct->port(), "198.51.100.2"), 429);
}

// Stopping closes every connection whatever the clients do, and returns at once.
TEST_F(HostileClientsTest, StopsWithSlowClientsOpen) {
    options_.maxConnectionsPerAddress = 100;
    auto server = start();
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<Trickler>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<Trickler>(server->port()));
        slow.back()->drip();
    }
    // One mid-body, one idle between requests.
    const int midBody = test::connectLoopback(server->port());
    const std::string half = post("action=GetScores").substr(0, 100);
    send(midBody, half.data(), half.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(100ms);
    auto stopped = std::async(std::launch::async, [&] { server->stop(); });
    // Far beyond the second it takes, so a loaded machine does not fail it; a stop that waits on
    // its clients would wait for ever.
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    for (auto& t : slow) {
        EXPECT_TRUE(test::closedBy(t->fd(), 1s));
    }
    EXPECT_TRUE(test::closedBy(midBody, 1s));
    close(midBody);
}

}  // namespace
}  // namespace ch::server
