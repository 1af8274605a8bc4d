/*
 * Starts score servers inside the test process and checks, over loopback connections, the
 * statuses, answer texts and table they give. Forms travel from Poster through post() and
 * postBody() to a port read from the running server, while rawExchange() carries requests that are
 * no ordinary form post. LeaderboardTest repeats its cases on SQLite and on Redis, and
 * ScoreServerTest covers limits, methods, addresses and TLS on SQLite alone. The Redis process
 * behind the repeated cases is shared, so each of those tests works under its own name there.
 * Tests that stop Redis start their own process, and the last of them calls the Redis board
 * without a server.
 */
#include "server/ScoreServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/net/FormEncoding.h"
#include "server/RedisScoreBoard.h"
#include "server/ScoreRules.h"
#include "server/ServerTestSupport.h"

namespace ch::server {
namespace {

// Two keys stand for two players. Both are 24 characters long, inside the 16 to 256 that
// isValidKey() takes, so a refusal in these tests comes from who holds the name and not from the
// shape of the key.
const std::string kKeyA = "install-key-A-0123456789";
const std::string kKeyB = "install-key-B-9876543210";

using Answer = test::HttpAnswer;

// The defaults are a content type and path the server accepts, so a test overrides just the part
// it wants refused: another path gives 404, another type 415.
Answer postBody(int port, const std::string& body,
                const std::string& type = "application/x-www-form-urlencoded",
                const std::string& path = "/LeaderBoard.php") {
    return test::httpPost(port, body, type, path);
}

// Sends the bytes of a request as they are and gives what comes back before the server closes.
std::string rawExchange(int port, const std::string& request) {
    // Nothing is added or corrected on the way, which lets a test send a GET or a body that never
    // ends.
    return test::exchange(port, request);
}

Answer post(int port, const std::vector<FormField>& fields) {
    return postBody(port, encodeForm(fields));
}

// The requests the game makes, with an install's key.
struct Poster {
    // Zero is a placeholder until the fixture has a running server to take the port from.
    int port = 0;
    Answer add(const std::string& name, const std::string& score,
               const std::string& key = kKeyA) const {
        return post(port,
                    {{"action", "AddScore"}, {"username", name}, {"score", score}, {"key", key}});
    }
    Answer remove(const std::string& name, const std::string& key = kKeyA) const {
        return post(port, {{"action", "DeleteScore"}, {"username", name}, {"key", key}});
    }
    // Reading the table takes no key. The status is dropped, so a refused read shows up as an
    // unexpected text in the comparison.
    std::string table() const { return post(port, {{"action", "GetScores"}}).body; }
};

enum class Backend { Sqlite, Redis };

// The process starts on the first call, so a run of the SQLite cases alone needs no redis-server.
// It then lives until the test program exits, and data written by one test is still there for the
// next.
test::RedisProcess& sharedRedis() {
    static test::RedisProcess redis;
    return redis;
}

// The same behaviour, run on each storage.
class LeaderboardTest : public testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        // Static, because a new fixture object is built for each test and a plain member would
        // start from zero every time.
        static int run = 0;
        // Zero turns the limiter off. Without this the quick series of posts from one address
        // could be answered with 429.
        options_.rateLimit = 0;
        options_.dbPath = dir_.file("scores.db");
        if (GetParam() == Backend::Redis) {
            ASSERT_TRUE(sharedRedis().ready())
                << "redis-server did not start (scripts/setup.sh --test installs it)";
            // Each Redis test gets its own name, "test1", "test2" and so on, so it begins with an
            // empty table on the shared process. The name is fixed once per test, and servers
            // started later from the same options_ find the same rows.
            options_.redis =
                RedisOptions{{"127.0.0.1", sharedRedis().port()}, "test" + std::to_string(++run)};
        }
        server_ = startServer();
        ASSERT_TRUE(server_);
        // The tests ask for no particular port, so the real one is known only after the start.
        poster_.port = server_->port();
    }

    // Can be called again within a test: the options are unchanged, so the new server opens the
    // same storage. A failure is recorded here with its reason, but the null pointer is still
    // returned, so callers assert on it before use.
    std::unique_ptr<ScoreServer> startServer() {
        std::string error;
        auto server = ScoreServer::start(options_, &error);
        EXPECT_TRUE(server) << error;
        return server;
    }

    // Declared before server_, because members are destroyed in reverse order: the server is gone
    // before the directory that holds its database.
    test::TempDir dir_;
    ServerOptions options_;
    std::unique_ptr<ScoreServer> server_;
    Poster poster_;
};

// Equal scores are ordered by arrival: b and d both have 7 and b came first, then a and c with 5.
// The answer is one flat line of name,score pairs without a trailing comma, and an empty table is
// an empty body.
TEST_P(LeaderboardTest, RanksBestFirstWithTiesInArrivalOrder) {
    EXPECT_EQ(poster_.table(), "");
    for (const auto& [name, score] :
         {std::pair{"a", "5"}, {"b", "7"}, {"c", "5"}, {"d", "7"}, {"e", "0"}}) {
        ASSERT_EQ(poster_.add(name, score).status, 200) << name;
    }
    EXPECT_EQ(poster_.table(), "b,7,d,7,a,5,c,5,e,0");
    // A raised score counts from when it was reached: c now ties with b and d, behind both.
    EXPECT_EQ(poster_.add("c", "7").body, "score raised");
    EXPECT_EQ(poster_.table(), "b,7,d,7,c,7,a,5,e,0");
}

TEST_P(LeaderboardTest, KeepsTheBetterScore) {
    EXPECT_EQ(poster_.add("ali", "50").body, "score added");
    // A lower score is no error for the client: it gets 200 and the stored 50 stays.
    EXPECT_EQ(poster_.add("ali", "30").status, 200);
    EXPECT_EQ(poster_.table(), "ali,50");
    // "60.0" is read as the whole number 60, as the table below shows.
    EXPECT_EQ(poster_.add("ali", "60.0").body, "score raised");
    EXPECT_EQ(poster_.add("veli", "60", kKeyB).status, 200);
    // Posting the same score again changes nothing, not even the place among equals.
    EXPECT_EQ(poster_.add("ali", "60").body, "score kept: the stored one is as high");
    // Had the repeated 60 counted as a new arrival, ali would now stand behind veli.
    EXPECT_EQ(poster_.table(), "ali,60,veli,60");
    // The largest score taken. It is sent in exponent form and listed in plain digits.
    EXPECT_EQ(poster_.add("veli", "1E+09", kKeyB).status, 200);
    EXPECT_EQ(poster_.table(), "veli,1000000000,ali,60");
}

// Scores are posted from lowest to highest, so the order of the list can't come from the order of
// arrival. Of the twelve, p1 and p2 fall off the end.
TEST_P(LeaderboardTest, ListsTheTopTenOnly) {
    for (int score = 1; score <= 12; ++score) {
        ASSERT_EQ(poster_.add("p" + std::to_string(score), std::to_string(score)).status, 200);
    }
    EXPECT_EQ(poster_.table(), "p12,12,p11,11,p10,10,p9,9,p8,8,p7,7,p6,6,p5,5,p4,4,p3,3");
}

// A rename is two separate requests, a delete and an add, both with the key that holds the old
// name. The new name has two-byte letters and a space, so it also checks that names survive form
// encoding and come back as plain UTF-8.
TEST_P(LeaderboardTest, RenameDeletesTheOldNameAndPostsTheNew) {
    ASSERT_EQ(poster_.add("user123456789", "40").status, 200);
    EXPECT_EQ(poster_.remove("user123456789").body, "name deleted");
    EXPECT_EQ(poster_.add("Çağrı Öz", "40").status, 200);
    EXPECT_EQ(poster_.table(), "Çağrı Öz,40");
    // The old name is free again, for anyone.
    EXPECT_EQ(poster_.add("user123456789", "3", kKeyB).body, "score added");
    EXPECT_EQ(poster_.remove("nobody").body, "name not listed");
}

TEST_P(LeaderboardTest, AnotherKeyCannotPostOrDeleteUnderAName) {
    ASSERT_EQ(poster_.add("ali", "10").status, 200);
    const Answer add = poster_.add("ali", "99", kKeyB);
    EXPECT_EQ(add.status, 403);
    EXPECT_EQ(add.body, "name held by another player");
    EXPECT_EQ(poster_.remove("ali", kKeyB).status, 403);
    // Neither refused request left a trace: the row is still there, with its old score.
    EXPECT_EQ(poster_.table(), "ali,10");
}

// Eight players claim the same free name at once, each with a different key. If the check for a
// holder and the write were not one step, two of them could both be told 200.
TEST_P(LeaderboardTest, OneOfManySimultaneousClaimsWins) {
    std::vector<std::thread> players;
    std::vector<int> statuses(8);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        // The index is captured by value, since the loop changes i while the threads run. Each
        // thread writes only its own element of statuses, so no lock is needed, and the joins come
        // before the counting.
        players.emplace_back([&, i] {
            statuses[i] =
                poster_.add("ali", std::to_string(10 + i), kKeyA + std::to_string(i)).status;
        });
    }
    for (auto& player : players) {
        player.join();
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    // The losers must get 403 even if their score is higher than the winner's. Counting both codes
    // also catches any other answer, such as a 503 under load.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 403), 7);
}

// The two servers share nothing but their options, so a row or claim made through one is seen by
// the other only by way of the storage.
TEST_P(LeaderboardTest, ServersOnOneStorageShareTheTable) {
    auto second = startServer();
    ASSERT_TRUE(second);
    const Poster other{second->port()};
    ASSERT_EQ(poster_.add("ali", "10").status, 200);
    ASSERT_EQ(other.add("veli", "20", kKeyB).status, 200);
    EXPECT_EQ(other.add("ali", "99", kKeyB).status, 403) << "the claim holds on every server";
    EXPECT_EQ(poster_.table(), "veli,20,ali,10");
    // And the table outlives the servers.
    server_.reset();
    // Both servers must be gone before the next one starts; then the table it lists can only have
    // come from storage.
    second.reset();
    server_ = startServer();
    ASSERT_TRUE(server_);
    EXPECT_EQ((Poster{server_->port()}.table()), "veli,20,ali,10");
}

// Runs each TEST_P above once per backend. The function gives the runs readable endings, Sqlite
// and Redis, in place of the indexes 0 and 1.
INSTANTIATE_TEST_SUITE_P(Storage, LeaderboardTest, testing::Values(Backend::Sqlite, Backend::Redis),
                         [](const auto& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Redis";
                         });

// What does not depend on the storage runs on SQLite.
class ScoreServerTest : public testing::Test {
  protected:
    // Takes the options by value and sets the database path on its own copy. A test that later
    // calls ScoreServer::start() with its own options has to set dbPath itself.
    std::unique_ptr<ScoreServer> start(ServerOptions options) {
        options.dbPath = dir_.file("scores.db");
        std::string error;
        auto server = ScoreServer::start(options, &error);
        EXPECT_TRUE(server) << error;
        return server;
    }
    // For tests that are not about the rate limit, which is switched off here.
    std::unique_ptr<ScoreServer> start() {
        ServerOptions options;
        options.rateLimit = 0;
        return start(options);
    }
    test::TempDir dir_;
};

TEST_F(ScoreServerTest, RefusesWhatWouldBreakTheTable) {
    auto server = start();
    ASSERT_TRUE(server);
    const int port = server->port();
    // The form is a list of fields and not a map, so a case can send username twice. Such a form
    // is refused instead of one of the two names being picked.
    const struct {
        std::vector<FormField> form;
        int status;
    } cases[] = {
        {{{"action", "AddScore"}, {"username", ""}, {"score", "1"}, {"key", kKeyA}}, 400},
        {{{"action", "AddScore"},
          {"username", std::string(33, 'a')},
          {"score", "1"},
          {"key", kKeyA}},
         400},
        {{{"action", "AddScore"}, {"username", "a,b"}, {"score", "1"}, {"key", kKeyA}}, 400},
        {{{"action", "AddScore"}, {"username", "a\nb"}, {"score", "1"}, {"key", kKeyA}}, 400},
        {{{"action", "AddScore"},
          {"username",
           "ali\u202E"
           "ce"},
          {"score", "1"},
          {"key", kKeyA}},
         400},
        {{{"action", "AddScore"}, {"username", "a"}, {"score", "1.5"}, {"key", kKeyA}}, 400},
        {{{"action", "AddScore"}, {"username", "a"}, {"score", "-1"}, {"key", kKeyA}}, 400},
        {{{"action", "AddScore"}, {"username", "a"}, {"score", "1E+10"}, {"key", kKeyA}}, 400},
        {{{"action", "AddScore"}, {"username", "a"}, {"score", "nan"}, {"key", kKeyA}}, 400},
        {{{"action", "AddScore"}, {"username", "a"}, {"key", kKeyA}}, 400},
        {{{"action", "AddScore"}, {"username", "a"}, {"score", "1"}}, 400},
        {{{"action", "AddScore"}, {"username", "a"}, {"score", "1"}, {"key", "short"}}, 400},
        {{{"action", "DeleteScore"}, {"username", "a"}}, 400},
        {{{"action", "AddScore"},
          {"username", "a"},
          {"username", "b"},
          {"score", "1"},
          {"key", kKeyA}},
         400},
        {{{"action", "Truncate"}}, 400},
        {{{"username", "a"}}, 400},
        // The edges of what is taken.
        {{{"action", "AddScore"},
          {"username", std::string(32, 'z')},
          {"score", "0"},
          {"key", kKeyA}},
         200},
        {{{"action", "AddScore"}, {"username", "İ"}, {"score", "1E+09"}, {"key", kKeyA}}, 200},
    };
    for (const auto& c : cases) {
        const Answer answer = post(port, c.form);
        EXPECT_EQ(answer.status, c.status) << encodeForm(c.form) << " -> " << answer.body;
        // Every answer, refusals included, has to carry some text.
        EXPECT_FALSE(answer.body.empty());
    }
    // The table holds just the two edge cases, so none of the refused forms stored a row. İ leads
    // with 1000000000 against 0.
    EXPECT_EQ(Poster{port}.table(), "İ,1000000000," + std::string(32, 'z') + ",0");
}

TEST_F(ScoreServerTest, RefusesBodiesOver4KiB) {
    auto server = start();
    ASSERT_TRUE(server);
    std::string body = "action=GetScores&pad=";
    // Pads the body to exactly the limit: the prefix is 21 bytes, so 4075 x's follow. The extra
    // pad field does not get the form refused.
    body += std::string(ScoreServer::kMaxBodyBytes - body.size(), 'x');
    ASSERT_EQ(body.size(), 4096u);
    EXPECT_EQ(postBody(server->port(), body).status, 200);
    // One byte more, 4097 in all, is enough to be refused.
    const Answer over = postBody(server->port(), body + "x");
    EXPECT_EQ(over.status, 413);
    EXPECT_EQ(over.body, "request body over 4096 bytes");
}

// Other methods are refused on their headers alone: their bodies, of any length or none given,
// are never read into memory.
TEST_F(ScoreServerTest, RefusesOtherMethodsBeforeReadingTheirBodies) {
    auto server = start();
    ASSERT_TRUE(server);
    std::string chunks;
    // Each chunk is 400 in hex, 1024 bytes, so 4096 bytes are sent. The closing chunk of size 0 is
    // left out, and a server waiting for the end of the body would not get to its answer.
    for (int i = 0; i < 4; ++i) {
        chunks += "400\r\n" + std::string(1024, 'x') + "\r\n";
    }
    for (const char* method : {"PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method);
        // A chunked body that never ends, and one with no length over HTTP/1.0.
        const std::string chunked = std::string(method) +
                                    " /LeaderBoard.php HTTP/1.1\r\nHost: x\r\n"
                                    "Transfer-Encoding: chunked\r\n\r\n" +
                                    chunks;
        EXPECT_TRUE(rawExchange(server->port(), chunked).starts_with("HTTP/1.1 405"));
        // Without a length or chunking, only closing the connection could mark the end of this
        // body.
        const std::string unbounded =
            std::string(method) + " /LeaderBoard.php HTTP/1.0\r\n\r\n" + std::string(8192, 'x');
        EXPECT_TRUE(rawExchange(server->port(), unbounded).starts_with("HTTP/1.1 405"));
    }
    // The server still works after the refusals, and nothing was stored.
    EXPECT_EQ(Poster{server->port()}.table(), "");
}

TEST_F(ScoreServerTest, AnswersOnlyPostsOfFormsToTheLeaderboard) {
    auto server = start();
    ASSERT_TRUE(server);
    const auto get = test::parseAnswers(
        rawExchange(server->port(), "GET /LeaderBoard.php HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Exactly one answer: nothing after the headers was taken for a second request.
    ASSERT_EQ(get.size(), 1u);
    EXPECT_EQ(get[0].status, 405);
    // HTTP asks that a 405 name the methods that are allowed.
    EXPECT_EQ(get[0].header("Allow"), "POST");
    EXPECT_EQ(postBody(server->port(), "action=GetScores", "application/x-www-form-urlencoded",
                       "/index.php")
                  .status,
              404);
    EXPECT_EQ(postBody(server->port(), "{\"action\":\"GetScores\"}", "application/json").status,
              415);
}

TEST_F(ScoreServerTest, RateLimitsEachClient) {
    ServerOptions options;
    options.rateLimit = 3;  // a burst of 3, then one every third of a second
    auto server = start(options);
    ASSERT_TRUE(server);
    const Poster poster{server->port()};
    int refused = 0;
    for (int i = 0; i < 3; ++i) {
        // A new client starts with a full bucket, so the first three pass however quickly they
        // come.
        EXPECT_EQ(post(poster.port, {{"action", "GetScores"}}).status, 200) << i;
    }
    for (int i = 0; i < 5; ++i) {
        refused += post(poster.port, {{"action", "GetScores"}}).status == 429;
    }
    // Five more follow at once. A third of a second may go by meanwhile and earn one token, so one
    // of them may pass; demanding all five would make the test depend on the machine's speed.
    EXPECT_GE(refused, 4);
}

TEST_F(ScoreServerTest, PlainHttpOnlyOnLoopback) {
    // No certificate is set, so these would be plain HTTP on all interfaces or on an outside
    // address. The error has to speak of loopback, which tells this refusal from a failed bind.
    for (const char* host : {"0.0.0.0", "::", "192.0.2.10"}) {
        ServerOptions options;
        options.host = host;
        options.dbPath = dir_.file("scores.db");
        std::string error;
        EXPECT_FALSE(ScoreServer::start(options, &error)) << host;
        EXPECT_NE(error.find("loopback"), std::string::npos) << error;
    }
    ServerOptions named;
    // A name is refused for a different reason, even one that usually means loopback: the host
    // must be a numeric address.
    named.host = "localhost";
    std::string error;
    EXPECT_FALSE(ScoreServer::start(named, &error));
    EXPECT_NE(error.find("numeric"), std::string::npos) << error;
}

TEST_F(ScoreServerTest, SaysWhenThePortIsTaken) {
    auto first = start();
    ASSERT_TRUE(first);
    ServerOptions options;
    options.port = first->port();
    // A separate database, so that the port is the only thing the two servers compete for.
    options.dbPath = dir_.file("other.db");
    std::string error;
    EXPECT_FALSE(ScoreServer::start(options, &error));
    EXPECT_EQ(error, "cannot listen on 127.0.0.1:" + std::to_string(first->port()) +
                         ": Address already in use");
}

TEST_F(ScoreServerTest, ServesHttpsWithACertificate) {
    const std::string cert = dir_.file("cert.pem");
    const std::string key = dir_.file("key.pem");
    ASSERT_TRUE(test::makeSelfSignedCert(cert, key)) << "the openssl command is needed";
    ServerOptions options;
    options.rateLimit = 0;
    options.certFile = cert;
    options.keyFile = key;
    auto server = start(options);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->url(),
              "https://127.0.0.1:" + std::to_string(server->port()) + "/LeaderBoard.php");

    // libcurl, as the game posts, checking the server against its certificate.
    const auto postTls = [&](const std::string& body) {
        Answer answer;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, server->url().c_str());
        // The certificate is self-signed and so serves as its own authority. libcurl checks the
        // peer and the host name by default, so the certificate must also be valid for 127.0.0.1.
        curl_easy_setopt(curl, CURLOPT_CAINFO, cert.c_str());
        // libcurl keeps this pointer without copying the text, so body has to live until the
        // transfer is done. Setting it also makes the request a POST with the form content type.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
        // The plus sign turns the lambda into a plain function pointer, which a variadic call such
        // as curl_easy_setopt() needs. Returning anything but the n bytes offered would make
        // libcurl abort the transfer.
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t, size_t n, void* into) {
                static_cast<std::string*>(into)->append(data, n);
                return n;
            });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
        const CURLcode done = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        // A failed transfer has no HTTP status, so libcurl's error code is given as a negative
        // number: a certificate that fails the check, code 60, shows as -60 and can't be mistaken
        // for an answer.
        answer.status = done == CURLE_OK ? static_cast<int>(status) : -static_cast<int>(done);
        return answer;
    };
    const Answer add = postTls(encodeForm(std::vector<FormField>{
        {"action", "AddScore"}, {"username", "ali"}, {"score", "57"}, {"key", kKeyA}}));
    EXPECT_EQ(add.status, 200) << add.body;
    const Answer table = postTls("action=GetScores");
    EXPECT_EQ(table.status, 200);
    EXPECT_EQ(table.body, "ali,57");

    // A key that does not belong to the certificate is refused at start.
    options.dbPath = dir_.file("scores.db");
    // certFile still names the first certificate, so the pair no longer matches. The new key
    // itself is sound, which leaves the mismatch as the reason to refuse.
    options.keyFile = dir_.file("other-key.pem");
    ASSERT_TRUE(test::makeSelfSignedCert(dir_.file("other-cert.pem"), options.keyFile));
    std::string error;
    EXPECT_FALSE(ScoreServer::start(options, &error));
    EXPECT_NE(error.find("key values mismatch"), std::string::npos) << error;
}

// Uses a Redis process of its own, since stopping the shared one would break the LeaderboardTest
// cases.
TEST(ScoreServerRedis, LostStorageAnswers503AndIsLogged) {
    auto redis = std::make_unique<test::RedisProcess>();
    ASSERT_TRUE(redis->ready());
    std::vector<std::string> lines;
    std::mutex linesMutex;
    ServerOptions options;
    options.rateLimit = 0;
    options.redis = RedisOptions{{"127.0.0.1", redis->port()}, "lost"};
    // The server may log from its own threads, hence the lock. The lines and the mutex are
    // declared before the server, so they outlive it.
    options.log = [&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    };
    std::string error;
    auto server = ScoreServer::start(options, &error);
    ASSERT_TRUE(server) << error;
    const Poster poster{server->port()};
    ASSERT_EQ(poster.add("ali", "5").status, 200);
    redis.reset();
    const Answer lost = poster.add("ali", "6");
    EXPECT_EQ(lost.status, 503);
    EXPECT_EQ(lost.body, "leaderboard unavailable");
    // Stopping the server first means no more lines are being added, so they can be read below
    // without the lock.
    server->stop();
    ASSERT_EQ(lines.size(), 2u);  // serving, then the failure
    EXPECT_TRUE(lines[1].starts_with("score server: cannot reach Redis 127.0.0.1:")) << lines[1];
    // The failed request carried the key, and the log must not repeat it.
    EXPECT_EQ(lines[1].find(kKeyA), std::string::npos);

    // Without Redis there is no server to start.
    EXPECT_FALSE(ScoreServer::start(options, &error));
    EXPECT_NE(error.find("cannot reach Redis"), std::string::npos) << error;
}

TEST_F(ScoreServerTest, StoresOnlyTheHashOfAKey) {
    {
        // The inner block destroys the server before the files are read.
        auto server = start();
        ASSERT_TRUE(server);
        ASSERT_EQ(Poster{server->port()}.add("ali", "1").status, 200);
    }
    std::string stored;
    // SQLite in write-ahead mode may still have the row in the -wal file and not yet in the main
    // one, so both are searched. If there is no -wal file, the stream yields nothing and adds
    // nothing.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream file(dir_.file("scores.db") + suffix, std::ios::binary);
        stored.append(std::istreambuf_iterator<char>(file), {});
    }
    EXPECT_EQ(stored.find(kKeyA), std::string::npos);
    // Finding the hash shows that the right bytes were searched; without it, the check for the
    // missing key would pass on an empty file too.
    EXPECT_NE(stored.find(hashKey(kKeyA)), std::string::npos);
}

}  // namespace
}  // namespace ch::server

namespace ch::server {
namespace {

// After Redis restarts, every pooled connection is dead; the one retry of a request must go
// out on a fresh connection, not on the next dead one, and the outage is never seen.
TEST(ScoreServerRedis, ARestartCostsNoRequest) {
    auto redis = std::make_unique<test::RedisProcess>();
    ASSERT_TRUE(redis->ready());
    // The port is kept so that the restarted process can be put where the board expects it.
    const int port = redis->port();
    RedisScoreBoard board(RedisOptions{{"127.0.0.1", port}, "restart"});
    // Callers at once leave several connections in the pool.
    std::vector<std::thread> callers;
    // Eight threads with 50 reads each overlap, so the board needs more than one connection at a
    // time. A single caller could leave just one, and the retry would then have no second dead
    // connection to run into.
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&board] {
            for (int i = 0; i < 50; ++i) {
                board.top(10);
            }
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    // The old process has to go first, because the new one takes the same port.
    redis.reset();
    redis = std::make_unique<test::RedisProcess>(port);
    ASSERT_TRUE(redis->ready()) << "port " << port << " was taken meanwhile";
    // The first call after the restart, and so the one that meets the dead connections. The new
    // process starts without rows, so the outcome is Added.
    EXPECT_EQ(board.addScore("ali", hashKey(kKeyA), 5), AddOutcome::Added);
    EXPECT_EQ(board.top(10), (std::vector<ScoreRow>{{"ali", 5}}));
}

}  // namespace
}  // namespace ch::server
