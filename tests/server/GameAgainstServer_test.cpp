// The game and the score server agree: the built columnhop-scores on a loopback port, and the
// game put together as the command line does (the real web client, the recorder, the bot). The
// bot's run asks for a ticket at PLAY, its post carries the ticket and the replay, and its row is
// listed only once a verifier has played the replay again; forged posts are refused. On SQLite
// with the server's own verifier, and on a private redis-server where no row shows until a
// columnhop-scores --verifier takes the run from the queue. A run heard "being verified" is posted
// again until its verdict, so a server restarted meanwhile still lists it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string_view>
#include <thread>

#include "app/AutoplayBot.h"
#include "app/GameApp.h"
#include "app/RunRecorder.h"
#include "engine/net/FormEncoding.h"
#include "game/leaderboard/InstallKey.h"
#include "game/progression/StoreKeys.h"
#include "replay/RunOutcome.h"
#include "server/ServerTestSupport.h"

namespace ch {
namespace {

using Clock = std::chrono::steady_clock;

enum class Backend { Sqlite, Redis };

// The built columnhop-scores on a free loopback port, with the game's requests and checks of
// its table.
class ScoresServer : public testing::Test {
  protected:
    // Starts it with `storage`'s flags beside the common ones, and waits until it answers.
    void startServer(const std::vector<std::string>& storage) {
        if (port_ == 0) {
            port_ = test::freeLoopbackPort();
        }
        std::vector<std::string> args = {CH_BINARY_DIR "/columnhop-scores",
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port_),
                                         "--rate-limit",
                                         "0",
                                         "--ticket-key",
                                         dir_.file("ticket.key")};
        args.insert(args.end(), storage.begin(), storage.end());
        server_ = std::make_unique<test::Program>(args);
        ASSERT_TRUE(server_->running());
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (post({{"action", "GetScores"}}).status != 200 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(post({{"action", "GetScores"}}).status, 200) << "columnhop-scores did not start";
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/LeaderBoard.php";
    }

    test::HttpAnswer post(const std::vector<FormField>& fields) const {
        // A run's post waits for its verdict (at most 20 s, --verdict-wait).
        return test::httpPostFor(port_, encodeForm(fields), std::chrono::seconds(80));
    }
    // A run's post once it has been judged: posting it again after "being verified" (202) hears
    // the verdict.
    test::HttpAnswer judged(const std::vector<FormField>& fields) const {
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        test::HttpAnswer answer = post(fields);
        while (answer.status == 202 && Clock::now() < deadline) {
            answer = post(fields);
        }
        return answer;
    }
    std::string table() const { return post({{"action", "GetScores"}}).body; }
    bool tableBecomes(const std::string& expected) const {
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (table() != expected && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return table() == expected;
    }

    test::TempDir dir_;
    int port_ = 0;
    std::unique_ptr<test::Program> server_;
};

class GameAgainstServer : public ScoresServer, public testing::WithParamInterface<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Redis) {
            redis_ = std::make_unique<test::RedisProcess>();
            ASSERT_TRUE(redis_->ready()) << "redis-server did not start";
            // No verifier of the server's own: a run waits in the queue for a verifier program.
            startServer({"--redis", redisAddress(), "--verifiers", "0", "--verdict-wait", "1"});
        } else {
            // A verdict in the game's time for an answer (30 s), else it hears "being verified".
            startServer(
                {"--db", dir_.file("scores.db"), "--verifiers", "1", "--verdict-wait", "20"});
        }
    }

    std::string redisAddress() const { return "127.0.0.1:" + std::to_string(redis_->port()); }

    std::unique_ptr<test::RedisProcess> redis_;
};

// What the game posted of its run, read from the game as it stood at the loss.
struct PostedRun {
    std::string name;
    std::string key;
    std::string ticket;
    std::string replay;
    long score = 0;
};

// The bot's first run of a fresh install against `url`, played in frames of 1/60 s. The menu's
// frames go at the pace of a slow display, so that the ticket asked for at PLAY comes before the
// run scene starts; the run's go as fast as they can while its play stays within a few seconds
// of the wall time since the ticket, as a real run's does (the server holds a run to it). The
// game stays, for frames after the run.
class BotGame {
  public:
    BotGame(const std::string& url, const std::string& folder) {
        Options options;
        options.headless = true;
        options.storePath = folder + "/store.db";
        options.scoreServer = url;
        std::string error;
        app_ = GameApp::create(options, error);
        EXPECT_TRUE(app_) << error;
    }
    explicit operator bool() const { return app_ != nullptr; }
    Engine& engine() { return app_->engine(); }

    // Plays the run; what the game posted of it, as it stood at the loss.
    PostedRun play() {
        Engine& engine = app_->engine();
        AutoplayBot::Settings settings;
        settings.runs = 1;
        settings.mistakes = 0.5;  // a short run
        std::ostringstream said;
        AutoplayBot bot(engine, settings, said);
        engine.startScene(0);
        const auto started = Clock::now();
        double played = 0.0;
        PostedRun run;
        bool ticketChecked = false;
        while (Clock::now() - started < std::chrono::minutes(10) && !bot.finished()) {
            bot.beforeFrame();
            engine.frame(kFrame);
            bot.afterFrame();
            const bool inRun = app_->recorder().recording();
            if (inRun && !ticketChecked) {
                ticketChecked = true;
                EXPECT_TRUE(app_->recorder().ticket()) << "the run started before its ticket came";
            }
            played += inRun ? kFrame : 0.0;
            const double wall = std::chrono::duration<double>(Clock::now() - started).count();
            if (!inRun) {
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            } else if (played > wall + 10.0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            // What the game posts at the loss: the recorder's run then, with its ticket.
            if (const RunOutcome now = RunOutcome::of(engine);
                inRun && now.lost && run.replay.empty()) {
                run.ticket = engine.records().ticketText();
                run.replay = engine.records().replayText();
                run.score = static_cast<long>(now.score);
            }
        }
        EXPECT_EQ(bot.runs().size(), 1u);
        run.name = read(engine.store(), kUserName);
        run.key = installKey(engine);
        return run;
    }

    // The server's answers to the game's posts ("score added", "score raised", ...) that the
    // game has logged (the log keeps its latest lines).
    long answers() const {
        long n = 0;
        for (const std::string& line : app_->log().lines()) {
            n += line.starts_with("score ") || line.find("being verified") != std::string::npos ||
                 line.find("refused") != std::string::npos;
        }
        return n;
    }
    bool logged(std::string_view part) const {
        for (const std::string& line : app_->log().lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string log() const {
        std::string said;
        for (const std::string& line : app_->log().lines()) {
            said += "\n  " + line;
        }
        return said;
    }
    // Frames of 1/60 s, 5 ms apart, until `done` holds or `limit` of real time has passed.
    bool framesUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() >= deadline) {
                return false;
            }
            app_->engine().frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

  private:
    static constexpr float kFrame = 1.0f / 60.0f;
    std::unique_ptr<GameApp> app_;
};

// The bot's run played, and the answer to its post waited for: the second to a post of the
// game's (the first claimed the made-up name with 0), or its row.
std::optional<PostedRun> playBotRun(const std::string& url, const std::string& folder,
                                    const std::function<bool(const PostedRun&)>& listed) {
    BotGame game(url, folder);
    if (!game) {
        return std::nullopt;
    }
    PostedRun run = game.play();
    // The post of the new best may go on after the bot is done.
    if (!game.framesUntil([&] { return game.answers() >= 2 || listed(run); },
                          std::chrono::seconds(90))) {
        ADD_FAILURE() << "the game's post was neither answered nor listed; the game logged:"
                      << game.log();
    }
    if (game.logged("refused")) {
        ADD_FAILURE() << "a post was refused; the game logged:" << game.log();
    }
    return run;
}

TEST_P(GameAgainstServer, TheBotsRunIsListedOnceVerifiedAndForgeriesOfItAreRefused) {
    // A fresh install claims its made-up name with 0, which is not listed.
    const auto posted = playBotRun(url(), dir_.file(""), [this](const PostedRun& run) {
        return !run.name.empty() && table().starts_with(run.name + ",");
    });
    ASSERT_TRUE(posted);
    ASSERT_FALSE(posted->ticket.empty()) << "the run had no ticket";
    ASSERT_FALSE(posted->replay.empty());
    ASSERT_GT(posted->score, 0);
    const std::string row = posted->name + "," + std::to_string(posted->score);

    std::unique_ptr<test::Program> verifier;
    if (GetParam() == Backend::Redis) {
        // Queued, not judged: nothing is listed until a verifier plays the run.
        EXPECT_EQ(table(), "");
        verifier = std::make_unique<test::Program>(
            std::vector<std::string>{CH_BINARY_DIR "/columnhop-scores", "--verifier", "--redis",
                                     redisAddress(), "--verifiers", "1"});
        ASSERT_TRUE(verifier->running());
    }
    EXPECT_TRUE(tableBecomes(row)) << table();
    EXPECT_EQ(post({{"action", "GetRank"}, {"username", posted->name}}).body, "1,1");
    EXPECT_EQ(post({{"action", "GetReplay"}, {"username", posted->name}}).body, posted->replay);

    const std::string better = std::to_string(posted->score + 1);
    const std::string otherKey = "install-key-forger-0123456789";
    // A plain post of a score, under a name of its own.
    const auto plain = post(
        {{"action", "AddScore"}, {"username", "forger"}, {"score", "98765"}, {"key", otherKey}});
    EXPECT_EQ(plain.status, 403) << plain.body;
    // The game's own run claimed one point higher by its own install.
    const auto raised = judged({{"action", "AddScore"},
                                {"username", posted->name},
                                {"score", better},
                                {"key", posted->key},
                                {"ticket", posted->ticket},
                                {"replay", posted->replay}});
    EXPECT_EQ(raised.status, 403) << raised.body;
    EXPECT_NE(raised.body.find("replay scores " + std::to_string(posted->score)), std::string::npos)
        << raised.body;
    // Its ticket and replay posted by another install under another name.
    const auto stolen = judged({{"action", "AddScore"},
                                {"username", "thief"},
                                {"score", std::to_string(posted->score)},
                                {"key", otherKey},
                                {"ticket", posted->ticket},
                                {"replay", posted->replay}});
    EXPECT_EQ(stolen.status, 403) << stolen.body;
    // Its replay on a fresh ticket, of another course.
    const std::string fresh = post({{"action", "StartRun"}, {"board", "all"}}).body;
    const auto elsewhere = judged({{"action", "AddScore"},
                                   {"username", "thief"},
                                   {"score", std::to_string(posted->score)},
                                   {"key", otherKey},
                                   {"ticket", fresh},
                                   {"replay", posted->replay}});
    EXPECT_EQ(elsewhere.status, 403) << elsewhere.body;
    EXPECT_EQ(table(), row);
}

// On SQLite the runs waiting for a verifier are the server's, in memory: a server stopped after
// the game heard "being verified" forgets the run, and the game's post of it again after the
// server's wait brings it to the server that starts in its place, which lists it.
class GameAgainstRestartedServer : public ScoresServer {};

TEST_F(GameAgainstRestartedServer, ARunHeardBeingVerifiedIsListedByTheServerStartedAfter) {
    // No verifier: the run's post hears "being verified" after a second.
    startServer({"--db", dir_.file("scores.db"), "--verifiers", "0", "--verdict-wait", "1"});
    BotGame game(url(), dir_.file(""));
    ASSERT_TRUE(game);
    const PostedRun run = game.play();
    ASSERT_FALSE(run.ticket.empty()) << "the run had no ticket";
    ASSERT_GT(run.score, 0);
    ASSERT_TRUE(
        game.framesUntil([&] { return game.logged("being verified"); }, std::chrono::seconds(90)))
        << game.log();
    EXPECT_EQ(table(), "");

    // The server goes down at once and another takes its place, on the same storage; the game's
    // frames wait meanwhile, so none of its posts meets the gap.
    server_.reset();
    startServer({"--db", dir_.file("scores.db"), "--verifiers", "1", "--verdict-wait", "20"});
    const std::string row = run.name + "," + std::to_string(run.score);
    int frames = 0;
    // The table asked for every half a second of frames.
    EXPECT_TRUE(game.framesUntil([&] { return ++frames % 30 == 0 && table() == row; },
                                 std::chrono::seconds(120)))
        << table() << "; the game logged:" << game.log();
    // The game hears the verdict too, and keeps nothing more to post.
    const Store& store = game.engine().store();
    EXPECT_TRUE(game.framesUntil([&] { return read(store, kScoreUnposted) == 0; },
                                 std::chrono::seconds(60)))
        << game.log();
    EXPECT_EQ(read(store, kBestRunTicket), "");
    EXPECT_FALSE(game.logged("refused")) << game.log();
}

INSTANTIATE_TEST_SUITE_P(Storage, GameAgainstServer,
                         testing::Values(Backend::Sqlite, Backend::Redis),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Redis";
                         });

}  // namespace
}  // namespace ch
