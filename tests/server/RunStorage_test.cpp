// What the storages keep for runs, on SQLite and on Redis alike: places and sizes of boards
// (ties in the order they were reached, rows of 0 unlisted), the days' boards beside the
// all-time one and how long they are kept, the replays beside rows, and the records of tickets.
#include <gtest/gtest.h>

#include <memory>

#include "server/Leaderboard.h"
#include "server/RedisScoreBoard.h"
#include "server/ScoreRules.h"
#include "server/ServerTestSupport.h"
#include "server/SqliteScoreBoard.h"
#include "server/TicketKey.h"

namespace ch::server {
namespace {

enum class Backend { Sqlite, Redis };

test::RedisProcess& sharedRedis() {
    static test::RedisProcess redis;
    return redis;
}

// Today: Redis lets a day's board go at a time of its own clock.
const std::int64_t kDay = dayOf(systemSeconds());

NameClaim claimOf(const std::string& name) {
    return {name, name, hashKey("key of " + name + " 0123456789")};
}

class RunStorageTest : public testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        static int run = 0;
        if (GetParam() == Backend::Redis) {
            ASSERT_TRUE(sharedRedis().ready());
            prefix_ = "runs" + std::to_string(++run);
            board_ = std::make_unique<RedisScoreBoard>(
                RedisOptions{{"127.0.0.1", sharedRedis().port()}, prefix_});
        } else {
            board_ = std::make_unique<SqliteScoreBoard>(dir_.file("scores.db"));
        }
    }
    AddOutcome add(const std::string& name, std::int64_t score) {
        return board_->addScore(claimOf(name), score, rules_, 10).outcome;
    }
    AddOutcome run(const std::string& name, std::int64_t score, BoardId board,
                   const std::string& replay = "replay") {
        return board_->addRun(claimOf(name), board, score, replay, rules_, 10).outcome;
    }
    std::string table(BoardId board = {}) {
        std::string text;
        for (const ScoreRow& row : board_->top(10, board).rows) {
            text += (text.empty() ? "" : ",") + row.name + "," + std::to_string(row.score);
        }
        return text;
    }

    test::TempDir dir_;
    std::string prefix_;
    std::unique_ptr<ScoreBoard> board_;
    ClaimRules rules_{true, kDay * 86400 + 3600, 0};
};

TEST_P(RunStorageTest, APlaceCountsHigherScoresAndEqualOnesReachedBefore) {
    for (const auto& [name, score] :
         {std::pair{"a", 5}, {"b", 7}, {"c", 5}, {"d", 0}, {"e", 9}, {"f", 5}}) {
        ASSERT_EQ(add(name, score), AddOutcome::Added) << name;
    }
    struct Case {
        const char* name;
        Rank rank;
    };
    for (const Case& c :
         {Case{"e", {1, 5}}, Case{"b", {2, 5}}, Case{"a", {3, 5}}, Case{"c", {4, 5}},
          Case{"f", {5, 5}}, Case{"d", {0, 5}}, Case{"nobody", {0, 5}}}) {
        EXPECT_EQ(board_->rank(c.name, {}), c.rank) << c.name;
    }
    // A raised score counts from when it was reached: behind the earlier equals.
    ASSERT_EQ(add("a", 7), AddOutcome::Raised);
    EXPECT_EQ(board_->rank("a", {}), (Rank{3, 5}));
    EXPECT_EQ(board_->rank("c", {}), (Rank{4, 5}));
    // A name claimed with 0 and then deleted leaves the size as it was; a listed one does not.
    ASSERT_EQ(board_->deleteScore(claimOf("d"), 10).outcome, DeleteOutcome::Deleted);
    ASSERT_EQ(board_->deleteScore(claimOf("e"), 10).outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(board_->rank("b", {}), (Rank{1, 4}));
    EXPECT_EQ(table(), "b,7,a,7,c,5,f,5");
}

TEST_P(RunStorageTest, ADaysBoardHoldsNamesOfTheAllTimeOneAndKeepsTheBetterScore) {
    const BoardId today{kDay};
    EXPECT_EQ(run("ada", 12, today), AddOutcome::Added);
    EXPECT_EQ(run("ada", 9, today), AddOutcome::Kept);
    EXPECT_EQ(run("ada", 15, today), AddOutcome::Raised);
    EXPECT_EQ(run("bo", 15, today), AddOutcome::Added);
    EXPECT_EQ(table(today), "ada,15,bo,15");
    EXPECT_EQ(board_->rank("bo", today), (Rank{2, 2}));
    // On the all-time board the names are held with 0: not listed, not another's to take.
    EXPECT_EQ(table(), "");
    EXPECT_EQ(board_->rank("ada", {}), (Rank{0, 0}));
    const NameClaim thief{"ada", "ada", hashKey("another install's key 0123")};
    EXPECT_EQ(board_->addRun(thief, today, 99, "r", rules_, 10).outcome, AddOutcome::Refused);
    // Another day is a board of its own.
    EXPECT_EQ(table(BoardId{kDay + 1}), "");
    EXPECT_EQ(board_->rank("ada", BoardId{kDay + 1}), (Rank{0, 0}));
}

TEST_P(RunStorageTest, RepliesKeptAreEachNamesBestAndADaysBestHundred) {
    EXPECT_EQ(run("ada", 10, {}, "first"), AddOutcome::Added);
    EXPECT_EQ(run("ada", 5, {}, "lower"), AddOutcome::Kept);
    EXPECT_EQ(board_->replay("ada", {}), "first");
    EXPECT_EQ(run("ada", 20, {}, "better"), AddOutcome::Raised);
    EXPECT_EQ(board_->replay("ada", {}), "better");
    // A score raised without a run leaves no replay of a lower one beside it.
    EXPECT_EQ(add("ada", 30), AddOutcome::Raised);
    EXPECT_EQ(board_->replay("ada", {}), std::nullopt);

    const BoardId today{kDay};
    for (int i = 0; i < 101; ++i) {
        const std::string name = "p" + std::to_string(i);
        ASSERT_EQ(run(name, 1000 - i, today, "replay " + name), AddOutcome::Added);
    }
    EXPECT_EQ(board_->replay("p0", today), "replay p0");
    EXPECT_EQ(board_->replay("p99", today), "replay p99");
    EXPECT_EQ(board_->replay("p100", today), std::nullopt) << "the hundred and first";
    // A run among the best hundred pushes the hundredth out.
    ASSERT_EQ(run("late", 999, today, "replay late"), AddOutcome::Added);
    EXPECT_EQ(board_->replay("late", today), "replay late");
    EXPECT_EQ(board_->replay("p99", today), std::nullopt);
    EXPECT_EQ(board_->replay("p98", today), "replay p98");
    // Deleting a name takes its replays and its rows on the days' boards with it.
    ASSERT_EQ(board_->deleteScore(claimOf("p0"), 10).outcome, DeleteOutcome::Deleted);
    EXPECT_EQ(board_->replay("p0", today), std::nullopt);
    EXPECT_EQ(board_->rank("p0", today), (Rank{0, 101}));
}

TEST_P(RunStorageTest, ADaysBoardIsKeptThirtyDays) {
    ASSERT_EQ(run("ada", 12, BoardId{kDay}), AddOutcome::Added);
    ASSERT_EQ(run("bo", 3, BoardId{kDay + 29}), AddOutcome::Added);
    EXPECT_EQ(table(BoardId{kDay}), "ada,12") << "still kept on its thirtieth day";
    if (GetParam() == Backend::Redis) {
        // Redis lets each key of the day go by itself at the end of its thirtieth day.
        const std::string expiry = ":" + std::to_string((kDay + 30) * 86400) + "\r\n";
        for (const char* what : {"ranking", "held", "replays"}) {
            EXPECT_EQ(sharedRedis().call({"EXPIRETIME", "{" + prefix_ + "}:day:" +
                                                            std::to_string(kDay) + ":" + what}),
                      expiry)
                << what;
        }
        return;
    }
    ASSERT_EQ(run("bo", 3, BoardId{kDay + 30}), AddOutcome::Added);
    EXPECT_EQ(table(BoardId{kDay}), "") << "gone once the thirty-first day began";
    EXPECT_EQ(board_->replay("ada", BoardId{kDay}), std::nullopt);
    EXPECT_EQ(board_->rank("ada", BoardId{kDay}), (Rank{0, 0}));
}

TEST_P(RunStorageTest, ATicketIsItsPostersAndOnePostAfterAnotherMustComeFromThem) {
    const std::int64_t now = systemSeconds();  // Redis lets a record go at its own clock's time
    const RunClaim first{"n1", now + 4 * 3600, now, "poster", "post1", "r1"};
    EXPECT_EQ(board_->claimRun(first).kind, RunRecord::Kind::First);
    const RunRecord again = board_->claimRun(first);
    EXPECT_EQ(again.kind, RunRecord::Kind::Same);
    EXPECT_EQ(again.verdict, "");
    board_->recordVerdict("n1", "post1", "200 0 score added");
    EXPECT_EQ(board_->claimRun(first).verdict, "200 0 score added");
    RunClaim other = first;
    other.poster = "someone else";
    other.postHash = "post2";
    EXPECT_EQ(board_->claimRun(other).kind, RunRecord::Kind::Foreign);
    RunClaim next = first;
    next.postHash = "post3";
    next.replay = "r3";
    const RunRecord continued = board_->claimRun(next);
    EXPECT_EQ(continued.kind, RunRecord::Kind::Next);
    EXPECT_EQ(continued.earlier, "r1");
    // A verdict of a post the ticket has gone on from is not kept as the ticket's.
    board_->recordVerdict("n1", "post1", "403 0 late");
    EXPECT_EQ(board_->claimRun(next).verdict, "");
}

INSTANTIATE_TEST_SUITE_P(Storage, RunStorageTest, testing::Values(Backend::Sqlite, Backend::Redis),
                         [](const auto& info) {
                             return info.param == Backend::Sqlite ? "Sqlite" : "Redis";
                         });

}  // namespace
}  // namespace ch::server
