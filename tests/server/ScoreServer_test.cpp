#include "server/ScoreServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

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
        static int run = 0;
        options_.rateLimit = 0;
        options_.dbPath = dir_.file("scores.db");
        // The plain protocol, as clients from before replays post it.
        options_.acceptUnverified = true;
        if (GetParam() == Backend::Redis) {
            ASSERT_TRUE(sharedRedis().ready())
                << "redis-server did not start (scripts/setup.sh --test installs it)";
            options_.redis =
                RedisOptions{{"127.0.0.1", sharedRedis().port()}, "test" + std::to_string(++run)};
        }
        server_ = startServer();
        ASSERT_TRUE(server_);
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

TEST_P(LeaderboardTest, RanksBestFirstWithTiesInArrivalOrder) {
    EXPECT_EQ(poster_.table(), "");
    for (const auto& [name, score] :
         {std::pair{"a", "5"}, {"b", "7"}, {"c", "5"}, {"d", "7"}, {"e", "0"}}) {
        ASSERT_EQ(poster_.add(name, score).status, 200) << name;
    }
    // A score of 0 holds its name and is not listed.
    EXPECT_EQ(poster_.table(), "b,7,d,7,a,5,c,5");
    EXPECT_EQ(poster_.add("e", "0", kKeyB).status, 403);
    // A raised score counts from when it was reached: c now ties with b and d, behind both.
    EXPECT_EQ(poster_.add("c", "7").body, "score raised");
    EXPECT_EQ(poster_.table(), "b,7,d,7,c,7,a,5");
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

TEST_P(LeaderboardTest, ServersOnOneStorageShareTheTable) {
    auto second = startServer();
    ASSERT_TRUE(second);
    const Poster other{second->port()};
    ASSERT_EQ(poster_.add("ali", "10").status, 200);
    ASSERT_EQ(other.add("veli", "20", kKeyB).status, 200);
    EXPECT_EQ(other.add("ali", "99", kKeyB).status, 403) << "the claim holds on every server";
    // Each server answers from its copy of the best ten, which is read again once it is a
    // second old: the other server's row shows by then (a bounded wait for a loaded machine).
    std::string table = poster_.table();
    for (int i = 0; i < 100 && table != "veli,20,ali,10"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        table = poster_.table();
    }
    EXPECT_EQ(table, "veli,20,ali,10");
    // And the table outlives the servers.
    server_.reset();
    second.reset();
    server_ = startServer();
    ASSERT_TRUE(server_);
    EXPECT_EQ((Poster{server_->port()}.table()), "veli,20,ali,10");
}

// A name is a person's: a lookalike or a blank-looking one cannot sit beside it, and its holder
// reaches the row under any spelling that looks the same.
TEST_P(LeaderboardTest, LookalikeAndBlankNamesAreRefused) {
    ASSERT_EQ(poster_.add("alice", "10").body, "score added");
    const struct {
        std::string name;
        int status;
        const char* said;
    } cases[] = {
        {"\u0430lice", 403, "name too like one held by another player"},  // a Cyrillic а
        {"Alice", 403, "name too like one held by another player"},
        {"\uFF41lice", 403, "name held by another player"},  // a fullwidth a: the same name
        {"alice", 403, "name held by another player"},
        {"alice ", 400, "user name must not begin or end with a blank"},
        {" alice", 400, "user name must not begin or end with a blank"},
        {"alice\u00A0", 400, "user name must not begin or end with a blank"},
        {"\u3164", 400, "user name holds a character that shows nothing or is not assigned"},
        {"\u115F", 400, "user name holds a character that shows nothing or is not assigned"},
        {"   ", 400, "user name must show a letter, a digit or a sign"},
        {"ali\u200Bce", 400, "user name holds a character that shows nothing or is not assigned"},
    };
    for (const auto& c : cases) {
        const Answer answer = poster_.add(c.name, "99", kKeyB);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.body, c.said) << c.name;
        EXPECT_EQ(answer.header("X-Content-Type-Options"), "nosniff");
    }
    EXPECT_EQ(poster_.table(), "alice,10");
    // The holder's own lookalike spelling is the same row, shown as it was claimed.
    EXPECT_EQ(poster_.add("ALICE", "12").body, "score raised");
    EXPECT_EQ(poster_.table(), "alice,12");
    // Kept in its normal form: a ligature is two letters.
    EXPECT_EQ(poster_.add("\uFB01sh", "3", kKeyB).body, "score added");
    EXPECT_EQ(poster_.table(), "alice,12,fish,3");
    EXPECT_EQ(poster_.remove("FISH", kKeyB).body, "name deleted");
    EXPECT_EQ(poster_.remove("\u0430lice", kKeyB).body, "name not listed");
    EXPECT_EQ(poster_.remove("Alice").body, "name deleted");
    EXPECT_EQ(poster_.add("\u0430lice", "1", kKeyB).body, "score added");
    EXPECT_EQ(poster_.table(), "\u0430lice,1");
}

// A retry of a write whose reply never came (a 503 after the storage's time ran out, a reset)
// changes nothing the first one did.
TEST_P(LeaderboardTest, ARetriedWriteChangesNothing) {
    ASSERT_EQ(poster_.add("ali", "5").body, "score added");
    EXPECT_EQ(poster_.add("ali", "5").body, "score kept: the stored one is as high");
    ASSERT_EQ(poster_.add("veli", "5", kKeyB).status, 200);
    EXPECT_EQ(poster_.add("ali", "5").status, 200);
    EXPECT_EQ(poster_.table(), "ali,5,veli,5") << "a retry keeps its place among equals";
    EXPECT_EQ(poster_.remove("ali").body, "name deleted");
    EXPECT_EQ(poster_.remove("ali").body, "name not listed");
    EXPECT_EQ(poster_.table(), "veli,5");
}

// A name whose best is 0 (made up at the first start and never played) is the holder's for a
// while only; a name with a score is the holder's for good.
TEST_P(LeaderboardTest, ANameNeverPostedAboveZeroCanBeReclaimed) {
    server_.reset();
    options_.reclaimAfterSeconds = 2;
    server_ = startServer();
    ASSERT_TRUE(server_);
    poster_.port = server_->port();
    const auto posted = std::chrono::steady_clock::now();
    ASSERT_EQ(poster_.add("zed", "0").body, "score added");
    ASSERT_EQ(poster_.add("ada", "4").body, "score added");
    const int early = poster_.add("zed", "7", kKeyB).status;
    if (std::chrono::steady_clock::now() - posted < std::chrono::milliseconds(1500)) {
        EXPECT_EQ(early, 403);  // unless a stalled machine took the whole while already
    }
    std::this_thread::sleep_until(posted + std::chrono::milliseconds(2100));
    EXPECT_EQ(poster_.add("ada", "9", kKeyB).status, 403);
    EXPECT_EQ(poster_.add("zed", "7", kKeyB).body,
              early == 200 ? "score kept: the stored one is as high" : "score added");
    EXPECT_EQ(poster_.table(), "zed,7,ada,4");
    EXPECT_EQ(poster_.add("zed", "8").status, 403) << "now the new holder's";
}

// One address, or one group of addresses, claims only so many new names a day; its own names it
// may still raise, and other groups are not held up.
TEST_P(LeaderboardTest, NewNamesAreLimitedPerAddressAndGroup) {
    server_.reset();
    options_.newNamesPerDay = 3;
    options_.newNamesPerDayPerGroup = 5;
    server_ = startServer();
    ASSERT_TRUE(server_);
    const int port = server_->port();
    const auto add = [port](const std::string& from, const std::string& name,
                            const std::string& score) {
        return test::httpPostFrom(port, from,
                                  encodeForm(std::vector<FormField>{{"action", "AddScore"},
                                                                    {"username", name},
                                                                    {"score", score},
                                                                    {"key", kKeyA + from}}));
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(add("127.0.5.1", "a" + std::to_string(i), "1").status, 200) << i;
    }
    const Answer spent = add("127.0.5.1", "a3", "1");
    EXPECT_EQ(spent.status, 429);
    EXPECT_EQ(spent.body, "too many new names from your address today");
    EXPECT_GT(std::stoi(spent.header("Retry-After")), 0);
    EXPECT_EQ(add("127.0.5.1", "a0", "2").body, "score raised");  // not a new name
    EXPECT_EQ(add("127.0.5.2", "b0", "1").status, 200);
    EXPECT_EQ(add("127.0.5.3", "c0", "1").status, 200);
    EXPECT_EQ(add("127.0.5.4", "d0", "1").status, 429) << "the group's five are spent";
    EXPECT_EQ(add("127.0.6.1", "e0", "1").status, 200) << "another group";
    // A refused name, or one already the poster's, costs nothing of the day's share.
    EXPECT_EQ(add("127.0.7.1", "a0", "1").status, 403);
    EXPECT_EQ(add("127.0.7.1", " padded", "1").status, 400);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(add("127.0.7.1", "f" + std::to_string(i), "1").status, 200) << i;
    }
    // A name given up makes room for another: changes of name cost nothing.
    const auto remove = [port](const std::string& from, const std::string& name) {
        return test::httpPostFrom(
            port, from,
            encodeForm(std::vector<FormField>{
                {"action", "DeleteScore"}, {"username", name}, {"key", kKeyA + from}}));
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(remove("127.0.7.1", "f" + std::to_string(i)).body, "name deleted") << i;
        EXPECT_EQ(add("127.0.7.1", "g" + std::to_string(i), "1").body, "score added") << i;
    }
    EXPECT_EQ(add("127.0.7.1", "h", "1").status, 429);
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
    std::unique_ptr<ScoreServer> start(ServerOptions options) {
        options.dbPath = dir_.file("scores.db");
        options.acceptUnverified = true;
        std::string error;
        auto server = ScoreServer::start(options, &error);
        EXPECT_TRUE(server) << error;
        return server;
    }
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
        EXPECT_FALSE(answer.body.empty());
    }
    EXPECT_EQ(Poster{port}.table(), "İ,1000000000");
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

TEST(ScoreServerRedis, LostStorageAnswers503AndIsLogged) {
    test::TempDir dir_;
    auto redis = std::make_unique<test::RedisProcess>();
    ASSERT_TRUE(redis->ready());
    std::vector<std::string> lines;
    std::mutex linesMutex;
    ServerOptions options;
    options.rateLimit = 0;
    options.acceptUnverified = true;
    options.verifiers = 0;  // nothing but the requests below asks Redis anything
    options.dbPath = dir_.file("scores.db");
    options.redis = RedisOptions{{"127.0.0.1", redis->port()}, "lost"};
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
    EXPECT_EQ(lost.header("Retry-After"), "1");
    server->stop();
    ASSERT_EQ(lines.size(), 2u);  // serving, then the failure
    EXPECT_TRUE(
        lines[1].starts_with("score server: storage writes fail: cannot reach Redis 127.0.0.1:"))
        << lines[1];
    EXPECT_EQ(lines[1].find(kKeyA), std::string::npos);

    // Without Redis there is no server to start.
    EXPECT_FALSE(ScoreServer::start(options, &error));
    EXPECT_NE(error.find("cannot reach Redis"), std::string::npos) << error;
}

// A file kept by an earlier version (no skeletons, no times of the last post) is brought up to
// date when the server opens it: its rows stay, their holders keep them, and a lookalike of one
// is refused like a lookalike of a new one.
TEST_F(ScoreServerTest, AFileOfTheEarlierLayoutIsBroughtUpToDate) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.file("scores.db").c_str(), &db), SQLITE_OK);
    const std::string holder = hashKey(kKeyA);
    const std::string setUp =
        "CREATE TABLE scores (name TEXT PRIMARY KEY, key_hash TEXT NOT NULL, score INTEGER NOT "
        "NULL, arrival INTEGER NOT NULL);"
        "CREATE INDEX scores_by_rank ON scores (score DESC, arrival ASC);"
        "CREATE TABLE arrivals (id INTEGER PRIMARY KEY CHECK (id = 1), next INTEGER NOT NULL);"
        "INSERT INTO arrivals VALUES (1, 2);"
        "INSERT INTO scores VALUES ('alice', '" +
        holder + "', 40, 1), ('zed', '" + holder + "', 0, 2);";
    ASSERT_EQ(sqlite3_exec(db, setUp.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    ServerOptions options;
    options.reclaimAfterSeconds = 3600;
    auto server = start(options);
    ASSERT_TRUE(server);
    const Poster poster{server->port()};
    EXPECT_EQ(poster.table(), "alice,40");
    EXPECT_EQ(poster.add("\u0430lice", "50", kKeyB).body,
              "name too like one held by another player");
    EXPECT_EQ(poster.add("ALICE", "41").body, "score raised");
    // An old name at 0 counts as posted when the file was brought up to date, not at 1970.
    EXPECT_EQ(poster.add("zed", "1", kKeyB).status, 403);
    EXPECT_EQ(poster.table(), "alice,41");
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

// A server on a Redis of its own, whose log lines are kept.
class StorageFaultTest : public testing::Test {
  protected:
    std::unique_ptr<ScoreServer> start() {
        EXPECT_TRUE(redis_.ready());
        options_.rateLimit = 0;
        options_.acceptUnverified = true;
        options_.dbPath = dir_.file("scores.db");
        options_.redis = RedisOptions{{"127.0.0.1", redis_.port()}, "faults"};
        options_.log = [this](std::string_view line) {
            std::lock_guard lock(linesMutex_);
            lines_.emplace_back(line);
        };
        std::string error;
        auto server = ScoreServer::start(options_, &error);
        EXPECT_TRUE(server) << error;
        return server;
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(linesMutex_);
        return lines_;
    }

    test::TempDir dir_;
    test::RedisProcess redis_;
    ServerOptions options_;
    std::mutex linesMutex_;
    std::vector<std::string> lines_;
};

// A Redis that stops answering (a stalled machine) costs a client the storage's time, not
// more: 503 with Retry-After. The write may still be stored once Redis goes on, and its retry
// then changes nothing.
TEST_F(StorageFaultTest, AStalledStorageAnswers503InTime) {
    options_.storageSeconds = 1;
    auto server = start();
    ASSERT_TRUE(server);
    const Poster poster{server->port()};
    ASSERT_EQ(poster.add("veli", "3").status, 200);
    redis_.pause();
    const auto asked = std::chrono::steady_clock::now();
    const Answer stalled = poster.add("ali", "5");
    const auto waited = std::chrono::steady_clock::now() - asked;
    redis_.resume();
    EXPECT_EQ(stalled.status, 503);
    EXPECT_EQ(stalled.header("Retry-After"), "1");
    // The client's 5 s wait would have ended first on a storage with no time of its own.
    EXPECT_LT(waited, std::chrono::seconds(5));
    const Answer retried = poster.add("ali", "5");
    EXPECT_EQ(retried.status, 200);
    EXPECT_TRUE(retried.body == "score added" || retried.body.starts_with("score kept"))
        << retried.body;
    EXPECT_EQ(poster.table(), "ali,5,veli,3");
    server->stop();
    EXPECT_LE(lines().size(), 5u);  // serving, the stall and its end: no line per request
}

// A full storage (Redis at its memory limit, as a full disk for SQLite) fails every write while
// reads still answer: one line when it starts and one when it ends, not two for each write.
TEST_F(StorageFaultTest, AFullStorageIsOneLineNotOnePerWrite) {
    auto server = start();
    ASSERT_TRUE(server);
    const Poster poster{server->port()};
    ASSERT_EQ(poster.add("ali", "1").status, 200);
    ASSERT_EQ(redis_.call({"CONFIG", "SET", "maxmemory", "1"}), "+OK\r\n");
    // New rows are what a full Redis refuses (a raise first frees its old row's place).
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(poster.add("new" + std::to_string(i), "2").status, 503) << i;
        EXPECT_EQ(poster.table(), "ali,1") << i;
    }
    ASSERT_EQ(redis_.call({"CONFIG", "SET", "maxmemory", "0"}), "+OK\r\n");
    EXPECT_EQ(poster.add("new0", "2").status, 200);
    server->stop();
    const auto said = lines();
    ASSERT_EQ(said.size(), 3u) << said.back();  // serving, the outage's start and its end
    EXPECT_TRUE(said[1].starts_with("score server: storage writes fail: Redis")) << said[1];
    EXPECT_NE(said[1].find("OOM"), std::string::npos) << said[1];
    EXPECT_TRUE(said[2].starts_with("score server: storage writes answer again after 200 failed"))
        << said[2];
}

// The copy of the best ten answers "GetScores" through writes that change nothing: refused
// ones read no table again, as a storage's count of calls shows.
TEST_F(StorageFaultTest, RefusedWritesLeaveTheCopyAlone) {
    auto server = start();
    ASSERT_TRUE(server);
    const Poster poster{server->port()};
    ASSERT_EQ(poster.add("ali", "10").status, 200);
    // Every call of the server's is a script run by its hash.
    const auto scripts = [&] {
        const std::string stats = redis_.call({"INFO", "commandstats"});
        const auto at = stats.find("cmdstat_evalsha:calls=");
        return at == std::string::npos ? -1 : std::stoi(stats.substr(at + 22));
    };
    const int before = scripts();
    ASSERT_GT(before, 0);
    const auto started = std::chrono::steady_clock::now();
    const std::vector<FormField> refused[] = {
        {{"action", "AddScore"}, {"username", " ali"}, {"score", "50"}, {"key", kKeyB}},
        {{"action", "AddScore"}, {"username", "veli"}, {"score", "-1"}, {"key", kKeyB}},
        {{"action", "AddScore"}, {"username", "veli"}, {"score", "5"}, {"key", "short"}},
        {{"action", "DeleteScore"}, {"username", "a,b"}, {"key", kKeyB}},
    };
    for (int round = 0; round < 25; ++round) {
        for (const auto& fields : refused) {
            EXPECT_EQ(post(poster.port, fields).status, 400);
            EXPECT_EQ(poster.table(), "ali,10");
        }
    }
    // The copy is read again once a second at most (a bound that holds on a slow machine too);
    // a copy dropped by every write would be a hundred reads.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    EXPECT_LE(scripts() - before, seconds + 2);
}

// After Redis restarts, every pooled connection is dead; the one retry of a request must go
// out on a fresh connection, not on the next dead one, and the outage is never seen.
TEST(ScoreServerRedis, ARestartCostsNoRequest) {
    auto redis = std::make_unique<test::RedisProcess>();
    ASSERT_TRUE(redis->ready());
    const int port = redis->port();
    RedisScoreBoard board(RedisOptions{{"127.0.0.1", port}, "restart"});
    // Callers at once leave several connections in the pool.
    std::vector<std::thread> callers;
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
    redis.reset();
    redis = std::make_unique<test::RedisProcess>(port);
    ASSERT_TRUE(redis->ready()) << "port " << port << " was taken meanwhile";
    EXPECT_EQ(board.addScore({"ali", "ali", hashKey(kKeyA)}, 5, ClaimRules{}, 10).outcome,
              AddOutcome::Added);
    EXPECT_EQ(board.top(10).rows, (std::vector<ScoreRow>{{"ali", 5}}));
}

}  // namespace
}  // namespace ch::server
