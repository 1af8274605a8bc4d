// The score server judges runs, not numbers: a score is listed only once the server has played
// its replay again with the game's own simulation, in a verifier process of its own, and got that
// score; forged posts of every kind are refused. Against the real server on loopback, on SQLite
// and on a private redis-server, with the verifier processes of the built columnhop-scores.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <mutex>

#include "engine/net/FormEncoding.h"
#include "platform/protocol/Base64Url.h"
#include "platform/protocol/RunTicket.h"
#include "replay/ReplayCodec.h"
#include "server/Leaderboard.h"
#include "server/RedisScoreBoard.h"
#include "server/ScoreServer.h"
#include "server/ServerTestSupport.h"
#include "server/TicketKey.h"
#include "support/RecordedRun.h"

namespace ch::server {
namespace {

const std::string kKey = "install-key-fair-0123456789";
const std::string kOtherKey = "install-key-other-987654321";

enum class Backend { Sqlite, Redis };

test::RedisProcess& sharedRedis() {
    static test::RedisProcess redis;
    return redis;
}

// The course seed a ticket names (docs/REPLAY.md: bytes 2 to 9).
std::uint64_t seedOf(const std::string& ticket) {
    const auto run = protocol::RunTicket::fromText(ticket);
    return run ? run->seed : 0;
}

std::string scoreText(float score) {
    return std::to_string(static_cast<long>(score));
}

// A server with verifier processes, a clock of the test's own, and its log kept.
class FairPlayTest : public testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        static int run = 0;
        options_.rateLimit = 0;
        options_.dbPath = dir_.file("scores.db");
        options_.verifiers = 2;
        options_.verifierCommand = {CH_BINARY_DIR "/columnhop-scores", "--verifier-child"};
        // Verdicts in time on a loaded machine under the sanitizers.
        options_.verdictSeconds = 60;
        options_.clock = [this] { return now_.load(); };
        options_.log = [this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        };
        if (GetParam() == Backend::Redis) {
            ASSERT_TRUE(sharedRedis().ready()) << "redis-server did not start";
            options_.redis =
                RedisOptions{{"127.0.0.1", sharedRedis().port()}, "fair" + std::to_string(++run)};
        }
    }

    void TearDown() override {
        server_.reset();
        if (HasFailure()) {
            std::lock_guard lock(logMutex_);
            for (const std::string& line : log_) {
                std::cerr << "log: " << line << "\n";
            }
        }
    }

    void start() {
        std::string error;
        server_ = ScoreServer::start(options_, &error);
        ASSERT_TRUE(server_) << error;
    }

    test::HttpAnswer post(const std::vector<FormField>& fields) const {
        // A run's post waits for its verdict, as long as the server lets it.
        return test::httpPostFor(server_->port(), encodeForm(fields),
                                 std::chrono::seconds(options_.verdictSeconds + 60));
    }
    std::string startRun(const std::string& board = "all") const {
        const auto answer = post({{"action", "StartRun"}, {"board", board}});
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.body;
    }
    test::HttpAnswer postRun(const std::string& name, const std::string& score,
                             const std::string& ticket, const std::string& replay,
                             const std::string& key = kKey) const {
        return post({{"action", "AddScore"},
                     {"username", name},
                     {"score", score},
                     {"key", key},
                     {"ticket", ticket},
                     {"replay", replay}});
    }
    test::HttpAnswer postRun(const std::string& name, const test::RecordedRun& run,
                             const std::string& ticket) const {
        return postRun(name, scoreText(run.score), ticket, run.field());
    }
    std::string table(const std::string& board = "all") const {
        return post({{"action", "GetScores"}, {"board", board}}).body;
    }
    std::string rank(const std::string& name, const std::string& board = "all") const {
        return post({{"action", "GetRank"}, {"username", name}, {"board", board}}).body;
    }
    /// The bot's run on a ticket's course; the clock then stands as long after the ticket as
    /// the run played, and a few seconds more.
    test::RecordedRun playOn(const std::string& ticket, test::BotRunSettings settings = {}) {
        settings.seed = seedOf(ticket);
        test::RecordedRun run = test::recordBotRun(settings);
        EXPECT_FALSE(run.file.empty());
        now_ += static_cast<std::int64_t>(run.playedSeconds) + 5;
        return run;
    }
    bool logged(std::string_view part) {
        std::lock_guard lock(logMutex_);
        for (const std::string& line : log_) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    test::TempDir dir_;
    ServerOptions options_;
    std::atomic<std::int64_t> now_{systemSeconds()};
    std::mutex logMutex_;
    std::vector<std::string> log_;
    std::unique_ptr<ScoreServer> server_;
};

TEST_P(FairPlayTest, ABotRunsReplayIsVerifiedToItsScoreAndListed) {
    start();
    const std::string ticket = startRun();
    ASSERT_EQ(ticket.size(), 88u);
    const test::RecordedRun run = playOn(ticket);
    ASSERT_GT(run.score, 0.0f);
    const auto answer = postRun("alice", run, ticket);
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.body, "score added");
    EXPECT_EQ(table(), "alice," + scoreText(run.score));
    EXPECT_EQ(rank("alice"), "1,1");
    // The replay is kept beside the row, byte for byte.
    const auto kept = post({{"action", "GetReplay"}, {"username", "alice"}, {"board", "all"}});
    EXPECT_EQ(kept.status, 200);
    EXPECT_EQ(kept.body, run.field());
    // The same post again (a retry) answers the same verdict and stores nothing twice.
    EXPECT_EQ(postRun("alice", run, ticket).body, "score added");
    EXPECT_EQ(rank("alice"), "1,1");
}

TEST_P(FairPlayTest, ForgedPostsAreRefused) {
    start();
    // A run that holds: its replay and ticket are the material of the forgeries below.
    const std::string ticket = startRun();
    const test::RecordedRun honest = playOn(ticket);
    ASSERT_EQ(postRun("honest", honest, ticket).status, 200);
    const std::string score = scoreText(honest.score);

    // Each forgery on a ticket of its own, posted as long after it as the honest run played.
    struct Forgery {
        const char* what;
        std::function<test::HttpAnswer(const std::string& ticket)> post;
        const char* says;
    };
    const auto freshPlay = [this](const std::string& t, test::BotRunSettings s) {
        return playOn(t, s);
    };
    const std::vector<Forgery> forgeries = {
        {"a plain score",
         [&](const std::string&) {
             return post({{"action", "AddScore"},
                          {"username", "forger"},
                          {"score", "98765"},
                          {"key", kOtherKey}});
         },
         "only with its run's ticket and replay"},
        {"another score than the replay's",
         [&](const std::string& t) {
             const test::RecordedRun run = freshPlay(t, {});
             return postRun("forger", scoreText(run.score * 10 + 1), t, run.field(), kOtherKey);
         },
         "the replay scores"},
        {"an edited replay (its inputs)",
         [&](const std::string& t) {
             test::RecordedRun run = freshPlay(t, {});
             run.replay.inputs.clear();  // every tap gone: the ball never hops
             for (ReplayFrame& f : run.replay.frames) {
                 f.inputs = 0;
             }
             return postRun("forger", scoreText(run.score), t,
                            protocol::Base64Url::encode(test::fileOf(run.replay)), kOtherKey);
         },
         "run refused"},
        {"an edited replay (its bytes)",
         [&](const std::string& t) {
             test::RecordedRun run = freshPlay(t, {});
             run.file[run.file.size() / 2] ^= 0x5a;
             return postRun("forger", scoreText(run.score), t,
                            protocol::Base64Url::encode(run.file), kOtherKey);
         },
         "run refused"},
        {"the replay of another seed",
         [&](const std::string& t) {
             return postRun("forger", score, t, honest.field(), kOtherKey);
         },
         "another course"},
        {"a reused ticket",
         [&](const std::string&) {
             return postRun("forger", score, ticket, honest.field(), kOtherKey);
         },
         "used by another run"},
        {"a reused ticket for another run",
         [&](const std::string&) {
             test::BotRunSettings other;
             other.dice = 99;
             const test::RecordedRun run = freshPlay(ticket, other);
             return postRun("honest", scoreText(run.score), ticket, run.field());
         },
         "used by another run"},
        {"frame seconds faster than any display",
         [&](const std::string& t) {
             test::BotRunSettings fast;
             fast.frameSeconds = 1.0f / 1000.0f;
             const test::RecordedRun run = freshPlay(t, fast);
             return postRun("forger", scoreText(run.score), t, run.field(), kOtherKey);
         },
         "not a real display's"},
        {"slowed frame times (a slow-motion run)",
         [&](const std::string& t) {
             test::BotRunSettings slow;
             slow.frameSeconds = 1.0f / 120.0f;
             const test::RecordedRun run = freshPlay(t, slow);
             // The player saw the run at half speed: twice its play went by on the clock.
             now_ += static_cast<std::int64_t>(run.playedSeconds) + 300;
             return postRun("forger", scoreText(run.score), t, run.field(), kOtherKey);
         },
         "does not fit the time since its ticket"},
        {"more play than the ticket has lived",
         [&](const std::string& t) {
             test::RecordedRun run = freshPlay(t, {});
             // A minute of frames more after the loss: the score stays, the play grows.
             run.replay.frames.insert(run.replay.frames.end(), 3600, {1.0f / 60.0f, 0, 0});
             return postRun("forger", scoreText(run.score), t,
                            protocol::Base64Url::encode(test::fileOf(run.replay)), kOtherKey);
         },
         "more than its ticket has lived"},
        {"a forged signature",
         [&](const std::string& t) {
             std::string forged = t;
             forged[40] = forged[40] == 'A' ? 'B' : 'A';
             return postRun("forger", score, forged, honest.field(), kOtherKey);
         },
         "not signed by this server"},
        {"an expired ticket",
         [&](const std::string& t) {
             const test::RecordedRun run = freshPlay(t, {});
             now_ += TicketKey::kLifetime;
             return postRun("forger", scoreText(run.score), t, run.field(), kOtherKey);
         },
         "expired"},
        {"another build's replay",
         [&](const std::string& t) {
             test::RecordedRun run = freshPlay(t, {});
             run.file[6] ^= 1;  // the stamp
             return postRun("forger", scoreText(run.score), t,
                            protocol::Base64Url::encode(run.file), kOtherKey);
         },
         "plays the replays of build"},
    };
    for (const Forgery& forgery : forgeries) {
        const test::HttpAnswer answer = forgery.post(startRun());
        EXPECT_EQ(answer.status, 403) << forgery.what << ": " << answer.body;
        EXPECT_NE(answer.body.find(forgery.says), std::string::npos)
            << forgery.what << ": " << answer.body;
    }
    EXPECT_EQ(table(), "honest," + score);
    EXPECT_EQ(rank("forger"), "0,1");
}

TEST_P(FairPlayTest, AScoreOfZeroClaimsTheNameAndIsNotListed) {
    start();
    const auto claim = post(
        {{"action", "AddScore"}, {"username", "user681205528"}, {"score", "0"}, {"key", kKey}});
    EXPECT_EQ(claim.status, 200) << claim.body;
    EXPECT_EQ(table(), "");
    EXPECT_EQ(rank("user681205528"), "0,0");
    // The name is held all the same.
    const auto other = post({{"action", "AddScore"},
                             {"username", "user681205528"},
                             {"score", "0"},
                             {"key", kOtherKey}});
    EXPECT_EQ(other.status, 403);
}

TEST_P(FairPlayTest, AcceptUnverifiedKeepsPlainScoresForOldClients) {
    options_.acceptUnverified = true;
    start();
    EXPECT_EQ(
        post({{"action", "AddScore"}, {"username", "old"}, {"score", "57"}, {"key", kKey}}).body,
        "score added");
    EXPECT_EQ(table(), "old,57");
}

TEST_P(FairPlayTest, TodaysBoardTurnsOverAtMidnightUtc) {
    // A minute before midnight of some day.
    const std::int64_t day = dayOf(systemSeconds()) + 1;
    now_ = day * 86400 + 86400 - 60;
    start();
    const std::string today = startRun("daily");
    EXPECT_EQ(seedOf(today), seedOf(startRun("daily"))) << "one course a day for everyone";
    EXPECT_NE(seedOf(today), seedOf(startRun("all")));
    const test::RecordedRun run = playOn(today);
    // The run began before midnight and is posted after it: it counts for the day it was
    // played on, which is no longer today.
    if (now_ < (day + 1) * 86400) {
        now_ = (day + 1) * 86400 + 1;
    }
    EXPECT_EQ(postRun("night owl", run, today).status, 200);
    EXPECT_EQ(table("daily"), "") << "a new day, a new board";
    EXPECT_EQ(rank("night owl", "daily"), "0,0");
    EXPECT_EQ(table("all"), "") << "a daily run is not an all-time one";
    const std::string tomorrow = startRun("daily");
    EXPECT_NE(seedOf(tomorrow), seedOf(today)) << "the next day has a course of its own";

    // A run of the new day is on the new day's board.
    const test::RecordedRun next = playOn(tomorrow);
    EXPECT_EQ(postRun("early bird", next, tomorrow).status, 200);
    EXPECT_EQ(table("daily"), "early bird," + scoreText(next.score));
    EXPECT_EQ(rank("early bird", "daily"), "1,1");
    const auto kept =
        post({{"action", "GetReplay"}, {"username", "early bird"}, {"board", "daily"}});
    EXPECT_EQ(kept.body, next.field());
}

TEST_P(FairPlayTest, AFullQueueAnswersBusyAtOnce) {
    // No verifier takes runs, and the queue holds one.
    options_.verifiers = 0;
    options_.queueCapacity = 1;
    options_.verdictSeconds = 1;
    start();
    const std::string first = startRun();
    const test::RecordedRun run = playOn(first);
    const auto queued = postRun("first", run, first);
    EXPECT_EQ(queued.status, 202) << queued.body;
    const std::string second = startRun();
    const test::RecordedRun other = playOn(second);
    const auto busy = postRun("second", other, second);
    EXPECT_EQ(busy.status, 503) << busy.body;
    EXPECT_EQ(busy.body, "the verifiers are busy: try again");
    EXPECT_EQ(busy.header("Retry-After"), "5");
    EXPECT_EQ(table(), "");
}

// A run's replay makes its post long; every other request stays within 4 KiB.
TEST(FairPlayLimits, OnlyARunsPostMayBeLongerThan4KiB) {
    test::TempDir dir;
    ServerOptions options;
    options.rateLimit = 0;
    options.dbPath = dir.file("scores.db");
    std::string error;
    const auto server = ScoreServer::start(options, &error);
    ASSERT_TRUE(server) << error;
    const auto status = [&](const std::string& body) {
        return test::httpPost(server->port(), body).status;
    };
    const std::string run = "action=AddScore&username=a&score=1&key=" + kKey +
                            "&ticket=" + std::string(88, 'A') + "&replay=";
    EXPECT_EQ(status(run + std::string(60000, 'A')), 403) << "read, and judged by its ticket";
    EXPECT_EQ(status(run + std::string(96 * 1024 - run.size(), 'A')), 403);
    EXPECT_EQ(status(run + std::string(96 * 1024 - run.size() + 1, 'A')), 413);
    EXPECT_EQ(status("action=GetScores&pad=" + std::string(5000, 'x')), 413);
    EXPECT_EQ(status("username=a&action=AddScore&replay=" + std::string(5000, 'A')), 413)
        << "the action comes first";
}

INSTANTIATE_TEST_SUITE_P(Storage, FairPlayTest, testing::Values(Backend::Sqlite, Backend::Redis),
                         [](const auto& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Redis";
                         });

}  // namespace
}  // namespace ch::server
