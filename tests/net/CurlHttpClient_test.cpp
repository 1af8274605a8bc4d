#include "engine/net/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/RawSocketServer.h"
#include "server/ScoreServer.h"
#include "server/ServerTestSupport.h"
#include "support/CapturingLog.h"

namespace ch {
namespace {

using namespace std::chrono_literals;

const std::string kKey = "install-key-0123456789abcdef";

// Polls like the frame loop does, a frame every millisecond; gives the number of polls it took.
int pollUntilDone(CurlHttpClient& client, const HttpReply& reply) {
    int polls = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!reply.done() && std::chrono::steady_clock::now() < deadline) {
        client.poll();
        ++polls;
        std::this_thread::sleep_for(1ms);
    }
    return polls;
}

std::vector<FormField> addScore(const std::string& name, const std::string& score,
                                const std::string& key = kKey) {
    return {{"action", "AddScore"}, {"username", name}, {"score", score}, {"key", key}};
}

const std::vector<FormField> kGetScores = {{"action", "GetScores"}};

class CurlHttpClientTest : public testing::Test {
  protected:
    void SetUp() override {
        server::ServerOptions options;
        options.rateLimit = 0;
        options.dbPath = dir_.file("scores.db");
        options.acceptUnverified = true;  // the game's plain posts
        std::string error;
        server_ = server::ScoreServer::start(options, &error);
        ASSERT_TRUE(server_) << error;
    }

    test::TempDir dir_;
    std::unique_ptr<server::ScoreServer> server_;
    test::CapturingLog log_;
};

TEST_F(CurlHttpClientTest, RepliesArriveOnlyThroughPoll) {
    CurlHttpClient client(log_);
    const auto post = client.postForm(server_->url(), addScore("Çağrı Öz", "57"));
    // However long the frame takes, nothing completes behind the game's back.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(post->done());
    EXPECT_EQ(client.inFlight(), 1u);
    pollUntilDone(client, *post);
    ASSERT_TRUE(post->done());
    EXPECT_EQ(post->status(), 200);
    EXPECT_EQ(post->body(), "score added");
    EXPECT_EQ(post->error(), "");

    const auto table = client.postForm(server_->url(), kGetScores);
    pollUntilDone(client, *table);
    EXPECT_EQ(table->body(), "Çağrı Öz,57");
    EXPECT_EQ(client.inFlight(), 0u);
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(CurlHttpClientTest, ManyRequestsInFlightAtOnce) {
    CurlHttpClient client(log_);
    std::vector<std::shared_ptr<const HttpReply>> posts;
    for (int i = 0; i < 12; ++i) {
        const std::string score = std::to_string(i);
        posts.push_back(client.postForm(server_->url(), addScore('p' + score, score)));
    }
    EXPECT_EQ(client.inFlight(), 12u);
    for (const auto& post : posts) {
        pollUntilDone(client, *post);
        EXPECT_EQ(post->status(), 200);
    }
    const auto table = client.postForm(server_->url(), kGetScores);
    pollUntilDone(client, *table);
    EXPECT_EQ(table->body(), "p11,11,p10,10,p9,9,p8,8,p7,7,p6,6,p5,5,p4,4,p3,3,p2,2");
}

TEST_F(CurlHttpClientTest, ErrorStatusKeepsTheBodyAndIsLogged) {
    CurlHttpClient client(log_);
    const auto mine = client.postForm(server_->url(), addScore("ali", "5"));
    pollUntilDone(client, *mine);
    const std::string otherKey = "another-install-key-42424242";
    const auto theirs = client.postForm(server_->url(), addScore("ali", "9", otherKey));
    pollUntilDone(client, *theirs);
    EXPECT_EQ(theirs->status(), 403);
    EXPECT_EQ(theirs->body(), "name held by another player");
    EXPECT_EQ(theirs->error(), "HTTP status 403");
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(log_.lines[0], "score server: HTTP status 403 (" + server_->url() + ")");
}

TEST(CurlHttpClient, TakesTheSecondsOfARetryAfter) {
    const struct {
        const char* header;  // "" for none
        int seconds;
    } cases[] = {
        {"", -1},
        {"Retry-After: 5\r\n", 5},
        {"retry-after:  0 \r\n", 0},
        {"Retry-After: 999999999999\r\n", 86400},
        {"Retry-After: Wed, 21 Oct 2037 07:28:00 GMT\r\n", -1},
        {"Retry-After: -3\r\n", -1},
        {"Retry-After: 1.5\r\n", -1},
    };
    test::CapturingLog log;
    CurlHttpClient client(log);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        test::RawSocketServer busy(std::string("HTTP/1.1 503 Busy\r\nContent-Length: 4\r\n") +
                                   c.header + "Connection: close\r\n\r\nbusy");
        const auto reply = client.postForm(busy.url(), kGetScores);
        pollUntilDone(client, *reply);
        EXPECT_EQ(reply->status(), 503);
        EXPECT_EQ(reply->body(), "busy");
        EXPECT_EQ(reply->retryAfter(), c.seconds);
    }
}

TEST(CurlHttpClient, RefusedConnectionCompletesWithNoBody) {
    test::CapturingLog log;
    CurlHttpClient client(log);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/LeaderBoard.php";
    const auto reply = client.postForm(url, addScore("ali", "5"));
    pollUntilDone(client, *reply);
    ASSERT_TRUE(reply->done());
    EXPECT_EQ(reply->status(), 0);
    EXPECT_EQ(reply->body(), "");
    EXPECT_NE(reply->error(), "");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].starts_with("score server: ")) << log.lines[0];
    EXPECT_TRUE(log.lines[0].ends_with(" (" + url + ")")) << log.lines[0];
    EXPECT_EQ(log.lines[0].find(kKey), std::string::npos) << "the form is never logged";
}

TEST(CurlHttpClient, LogsNoCredentialsOfTheUrl) {
    test::CapturingLog log;
    CurlHttpClient client(log);
    const std::string port = std::to_string(test::freeLoopbackPort());
    const auto reply = client.postForm(
        "http://admin:hunter2@127.0.0.1:" + port + "/LeaderBoard.php?token=t0p", kGetScores);
    pollUntilDone(client, *reply);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].ends_with(" (http://127.0.0.1:" + port + "/LeaderBoard.php)"))
        << log.lines[0];
}

TEST_F(CurlHttpClientTest, RepliesOverTheCapAreAborted) {
    HttpClientOptions options;
    options.maxReplyBytes = 5;
    CurlHttpClient client(log_, options);
    const auto post = client.postForm(server_->url(), addScore("ali", "57"));
    pollUntilDone(client, *post);
    EXPECT_EQ(post->error(), "reply larger than 5 bytes") << "a 11-byte reply with its length";

    // A reply without a length is cut off as it streams past the cap.
    test::RawSocketServer streaming("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
                                    std::string(100000, 'x'));
    const auto long_reply = client.postForm(streaming.url(), kGetScores);
    pollUntilDone(client, *long_reply);
    EXPECT_EQ(long_reply->error(), "reply larger than 5 bytes");
    EXPECT_EQ(long_reply->body(), "xxxxx");
    EXPECT_EQ(log_.lines.size(), 2u);
}

TEST(CurlHttpClient, TimesOutWithoutHoldingUpFrames) {
    test::RawSocketServer silent;
    test::CapturingLog log;
    HttpClientOptions options;
    options.totalTimeoutMs = 300;
    CurlHttpClient client(log, options);
    const auto reply = client.postForm(silent.url(), kGetScores);
    const int polls = pollUntilDone(client, *reply);
    ASSERT_TRUE(reply->done());
    EXPECT_GT(polls, 10) << "each poll returns at once while the server keeps silent";
    EXPECT_EQ(reply->status(), 0);
    EXPECT_EQ(reply->body(), "");
    EXPECT_NE(reply->error().find("timed out"), std::string::npos) << reply->error();
    EXPECT_EQ(log.lines.size(), 1u);
}

// A server with a thread per connection never sees more connections from one game than the
// cap: the other requests wait their turn in the client.
TEST(CurlHttpClient, OpensNoMoreConnectionsToAServerThanTheCap) {
    test::RawSocketServer silent;
    test::CapturingLog log;
    HttpClientOptions options;
    options.maxConnectionsPerHost = 3;
    CurlHttpClient client(log, options);
    std::vector<std::shared_ptr<const HttpReply>> replies;
    for (int i = 0; i < 8; ++i) {
        replies.push_back(client.postForm(silent.url(), kGetScores));
    }
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int settled = 0;
    while (settled < 100 && std::chrono::steady_clock::now() < deadline) {
        client.poll();
        std::this_thread::sleep_for(1ms);
        settled = silent.connections() >= 3 ? settled + 1 : 0;
    }
    EXPECT_EQ(silent.connections(), 3);
    EXPECT_EQ(client.inFlight(), 8u);
}

TEST(CurlHttpClient, DestroyingTheClientCancelsTransfers) {
    test::RawSocketServer silent;
    test::CapturingLog log;
    std::shared_ptr<const HttpReply> reply;
    {
        CurlHttpClient client(log);
        reply = client.postForm(silent.url(), kGetScores);
        client.poll();
        EXPECT_FALSE(reply->done());
    }
    ASSERT_TRUE(reply->done());
    EXPECT_EQ(reply->status(), 0);
    EXPECT_EQ(reply->error(), "cancelled");
}

TEST(CurlHttpClient, HttpsVerifiesTheServerCertificate) {
    test::TempDir dir;
    const std::string cert = dir.file("cert.pem");
    const std::string key = dir.file("key.pem");
    ASSERT_TRUE(test::makeSelfSignedCert(cert, key)) << "the openssl command is needed";
    server::ServerOptions serverOptions;
    serverOptions.rateLimit = 0;
    serverOptions.dbPath = dir.file("scores.db");
    serverOptions.certFile = cert;
    serverOptions.keyFile = key;
    std::string error;
    auto server = server::ScoreServer::start(serverOptions, &error);
    ASSERT_TRUE(server) << error;

    test::CapturingLog log;
    {
        HttpClientOptions trusting;
        trusting.caFile = cert;
        CurlHttpClient client(log, trusting);
        const auto reply = client.postForm(server->url(), kGetScores);
        pollUntilDone(client, *reply);
        EXPECT_EQ(reply->status(), 200) << reply->error();
        EXPECT_TRUE(log.lines.empty());
    }
    {
        CurlHttpClient client(log);  // the system's authorities do not know this certificate
        const auto reply = client.postForm(server->url(), kGetScores);
        pollUntilDone(client, *reply);
        EXPECT_EQ(reply->status(), 0);
        EXPECT_NE(reply->error().find("certificate"), std::string::npos) << reply->error();
    }
}

}  // namespace
}  // namespace ch
