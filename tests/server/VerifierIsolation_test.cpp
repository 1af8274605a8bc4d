// Verification is isolated and bounded: each replay plays in a process of its own with CPU time,
// address space and wall time as limits; a replay that overruns or a verifier that dies is
// refused and logged while the server goes on; and with Redis a verifier killed mid-run loses no
// submission, since another claims it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "engine/net/FormEncoding.h"
#include "platform/protocol/Base64Url.h"
#include "platform/protocol/RunTicket.h"
#include "server/Leaderboard.h"
#include "server/ScoreServer.h"
#include "server/ServerTestSupport.h"
#include "server/VerifierProcess.h"
#include "support/RecordedRun.h"

namespace ch::server {
namespace {

const std::string kKey = "install-key-isolated-012345";

std::uint64_t seedOf(const std::string& ticket) {
    const auto run = protocol::RunTicket::fromText(ticket);
    return run ? run->seed : 0;
}

// The bot's run on a ticket's course without a mistake, taken after `seconds` of play: a replay
// that costs its verifier that much play.
test::RecordedRun longRun(const std::string& ticket, double seconds) {
    test::BotRunSettings settings;
    settings.seed = seedOf(ticket);
    settings.mistakes = 0.0;
    settings.takeAfterSeconds = seconds;
    return test::recordBotRun(settings);
}

class ServerWithClock : public testing::Test {
  protected:
    void SetUp() override {
        options_.rateLimit = 0;
        options_.dbPath = dir_.file("scores.db");
        options_.verifiers = 1;
        options_.verifierCommand = {CH_BINARY_DIR "/columnhop-scores", "--verifier-child"};
        options_.verdictSeconds = 120;
        options_.clock = [this] { return now_.load(); };
        options_.log = [this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        };
    }
    void TearDown() override {
        server_.reset();
        if (HasFailure()) {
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
    std::string startRun() const { return post({{"action", "StartRun"}}).body; }
    test::HttpAnswer postRun(const std::string& name, const test::RecordedRun& run,
                             const std::string& ticket) const {
        return post({{"action", "AddScore"},
                     {"username", name},
                     {"score", std::to_string(static_cast<long>(run.score))},
                     {"key", kKey},
                     {"ticket", ticket},
                     {"replay", run.field()}});
    }
    std::string table() const { return post({{"action", "GetScores"}}).body; }
    bool logged(std::string_view part) {
        std::lock_guard lock(logMutex_);
        return std::any_of(log_.begin(), log_.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    test::TempDir dir_;
    ServerOptions options_;
    std::atomic<std::int64_t> now_{systemSeconds()};
    std::mutex logMutex_;
    std::vector<std::string> log_;
    std::unique_ptr<ScoreServer> server_;
};

// The niceness of each child process of this one whose command is "columnhop-score" (the
// kernel's name keeps 15 characters), from /proc.
std::vector<int> verifierNiceness() {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream file(entry.path() / "stat");
        std::string stat;
        if (!std::getline(file, stat) || stat.find("(columnhop-score)") == std::string::npos) {
            continue;
        }
        // After the name: state, ppid, then fields 5 to 19 of which the last is the niceness.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string state;
        long ppid = 0;
        fields >> state >> ppid;
        long value = 0;
        for (int field = 5; field <= 19; ++field) {
            fields >> value;
        }
        if (fields && ppid == getpid()) {
            found.push_back(static_cast<int>(value));
        }
    }
    return found;
}

TEST_F(ServerWithClock, VerifiersGiveWayToTheServersThreads) {
    start();
    const std::string ticket = startRun();
    test::BotRunSettings settings;
    settings.seed = seedOf(ticket);
    settings.mistakes = 0.6;
    const test::RecordedRun run = test::recordBotRun(settings);
    now_ += static_cast<std::int64_t>(run.playedSeconds) + 5;
    // The verifier that judged the run stays for the next.
    EXPECT_EQ(postRun("judged", run, ticket).body, "score added");
    const std::vector<int> niceness = verifierNiceness();
    ASSERT_EQ(niceness.size(), 1u);
    EXPECT_EQ(niceness[0], std::min(getpriority(PRIO_PROCESS, 0) + VerifierProcess::kNiceness, 19));
}

TEST_F(ServerWithClock, AReplayThatOverrunsItsVerifierIsRefusedAndTheServerGoesOn) {
    // A hundredth of a second of CPU for any replay, however long: a minute of play takes more
    // (0.08 s in a release build).
    options_.verifyLimits.cpuSeconds = 0.01;
    options_.verifyLimits.cpuSecondsPerMinute = 0.0;
    options_.verifyLimits.wallFactor = 1000.0;
    start();
    const std::string ticket = startRun();
    const test::RecordedRun run = longRun(ticket, 60.0);
    now_ += static_cast<std::int64_t>(run.playedSeconds) + 5;
    const auto refused = postRun("greedy", run, ticket);
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_NE(refused.body.find("overran its verifier"), std::string::npos) << refused.body;
    EXPECT_TRUE(logged("\"greedy\" is refused: the replay overran its verifier"));

    // The next run is judged as ever, within its limits.
    server_.reset();
    options_.verifyLimits = VerifyLimits{};
    start();
    const std::string next = startRun();
    test::BotRunSettings settings;
    settings.seed = seedOf(next);
    const test::RecordedRun honest = test::recordBotRun(settings);
    now_ += static_cast<std::int64_t>(honest.playedSeconds) + 5;
    EXPECT_EQ(postRun("modest", honest, next).body, "score added");
    EXPECT_EQ(table(), "modest," + std::to_string(static_cast<long>(honest.score)));
}

TEST_F(ServerWithClock, AVerifierThatDiesIsReplacedTheRunRefusedAndLogged) {
    // A verifier program that dies as soon as it starts, every time.
    options_.verifierCommand = {"/bin/sh", "-c", "kill -SEGV $$"};
    start();
    const std::string ticket = startRun();
    test::BotRunSettings settings;
    settings.seed = seedOf(ticket);
    const test::RecordedRun run = test::recordBotRun(settings);
    now_ += static_cast<std::int64_t>(run.playedSeconds) + 5;
    const auto refused = postRun("unlucky", run, ticket);
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_NE(refused.body.find("no verifier could play"), std::string::npos) << refused.body;
    EXPECT_TRUE(logged("a verifier process stopped answering"));
    EXPECT_TRUE(logged("\"unlucky\" is refused"));
    EXPECT_EQ(post({{"action", "GetScores"}}).status, 200);
}

// A columnhop-scores --verifier process, stopped and killed with the verifier processes it
// starts.
class VerifierProgram : public test::Program {
  public:
    explicit VerifierProgram(int redisPort)
        : Program({CH_BINARY_DIR "/columnhop-scores", "--verifier", "--redis",
                   "127.0.0.1:" + std::to_string(redisPort), "--verifiers", "1", "--claim-after",
                   "2"}) {}
};

TEST_F(ServerWithClock, AVerifierKilledMidRunLosesNoSubmission) {
    test::RedisProcess redis;
    ASSERT_TRUE(redis.ready());
    options_.redis = RedisOptions{{"127.0.0.1", redis.port()}, "columnhop"};
    options_.verifiers = 0;  // only the verifier programs take runs
    options_.verdictSeconds = 1;
    start();
    const std::string ticket = startRun();
    // A few minutes of play: the verification takes a while, long enough to be killed in.
    const test::RecordedRun run = longRun(ticket, 180.0);
    now_ += static_cast<std::int64_t>(run.playedSeconds) + 5;

    VerifierProgram first(redis.port());
    ASSERT_TRUE(first.running());
    // The post waits a second and is told the run is being verified.
    const auto queued = postRun("steady", run, ticket);
    EXPECT_EQ(queued.status, 202) << queued.body;
    // Once the first verifier holds the submission, it is killed with its processes.
    const auto pendingCount = [&redis] {
        const std::string answer = redis.call({"XPENDING", "{columnhop}:submissions", "verifiers"});
        return answer.starts_with("*4\r\n:") ? std::atoi(answer.c_str() + 5) : 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    first.kill(SIGKILL);
    ASSERT_EQ(pendingCount(), 1) << "the first verifier held the run and did not finish it";
    EXPECT_EQ(table(), "");

    // Another verifier claims it once the first has been silent for its time, and judges it.
    VerifierProgram second(redis.port());
    ASSERT_TRUE(second.running());
    const std::string expected = "steady," + std::to_string(static_cast<long>(run.score));
    const auto judged = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (table() != expected && std::chrono::steady_clock::now() < judged) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(pendingCount(), 0);
    EXPECT_EQ(redis.call({"XLEN", "{columnhop}:submissions"}), ":0\r\n");
    // The post again hears the verdict.
    EXPECT_EQ(postRun("steady", run, ticket).body, "score added");
}

}  // namespace
}  // namespace ch::server
