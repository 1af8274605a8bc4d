// The game's side of fair play against a small score server on a loopback port, through the
// game as it is put together (GameApp: the real web client, the recorder, the records): PLAY asks
// for a ticket and the run starts from its seed; the post of a new best carries the ticket and
// the replay, which verifies to the posted score; a slow ticket leaves the run local; the
// leaderboard shows either board with the player's place; a row's run and the player's own best
// are watched in the game.
#include "support/FormServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "app/AutoplayBot.h"
#include "app/GameApp.h"
#include "app/RunRecorder.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "game/SceneNames.h"
#include "game/leaderboard/WhenStart.h"
#include "game/progression/StoreKeys.h"
#include "game/run/Player.h"
#include "game/run/RunView.h"
#include "platform/Button.h"
#include "platform/Label.h"
#include "platform/protocol/Base64Url.h"
#include "platform/protocol/RunTicket.h"
#include "replay/ReplayCodec.h"
#include "replay/ReplayVerifier.h"
#include "support/BotSession.h"
#include "support/RealTime.h"
#include "support/SharedCatalog.h"

namespace ch {
namespace {

using test::FormServer;

// Makes a ticket with a chosen seed and board. The nonce and mac are plain fillers, so only the
// game's handling of a ticket is tested here, not a server's check of it. The tests compare its
// text() with what comes back in a post. 1'800'000'000 / 86400 gives day 20833, the day the daily
// test expects in the store.
protocol::RunTicket ticketOf(std::uint64_t seed, protocol::Board board) {
    protocol::RunTicket t;
    t.seed = seed;
    t.board = board;
    t.issued = 1'800'000'000;
    t.nonce.fill(7);
    t.mac.fill(9);
    return t;
}

// The game, headless, pointed at `url`, with its save in a folder of its own.
struct Session {
    std::filesystem::path folder;
    std::unique_ptr<GameApp> app;

    // EXPECT, not ASSERT: gtest's ASSERT macros return from the function, which a constructor does
    // not allow. On a failed create the error text is reported and app stays null.
    explicit Session(const std::string& url) {
        // The process id keeps test programs running at the same time apart, and the counter keeps
        // apart the sessions of one process, so no session starts with another's best score or
        // name.
        folder = std::filesystem::temp_directory_path() /
                 ("columnhop-fairplay-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter()++));
        std::filesystem::create_directories(folder);
        Options o;
        o.headless = true;
        o.storePath = (folder / "store.db").string();
        o.scoreServer = url;
        std::string error;
        app = GameApp::create(o, error);
        EXPECT_TRUE(app) << error;
    }
    ~Session() {
        // The game goes first, while its store's folder still exists; only then is the folder
        // removed.
        app.reset();
        // The overload with an error code reports a failed removal instead of throwing, since an
        // exception leaving a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    Engine& engine() { return app->engine(); }
    // Runs real frames of the game until the condition holds and returns whether it did. The wait
    // is bounded, so callers wrap it in ASSERT_TRUE to stop at a condition that never comes.
    bool until(const std::function<bool()>& done) { return test::framesUntil(engine(), done); }
    // Presses the button through the UI by its object's name, without pointer positions. The
    // ASSERT leaves only this function: a missing button fails the test but does not stop the
    // caller.
    void press(const char* name) {
        SceneObject* o = engine().scene().find(name);
        ASSERT_NE(o, nullptr) << name;
        engine().ui().press(*o->get<Button>());
    }
    // Has no check for a missing object, so the name must belong to a label of the scene now
    // running.
    std::string text(const char* name) { return engine().scene().find(name)->get<Label>()->text; }
    // From the menu's PLAY (or its daily button) to a run lost without a single drag.
    void playALostRun(const char* button, FormServer& server) {
        engine().startScene(0);
        // Waits until the server has had a first form, the name's post, before pressing: the
        // requests of the run then come after it, in a known order.
        ASSERT_TRUE(until([&] { return !server.forms().empty(); }));
        press(button);
        ASSERT_TRUE(until([&] { return engine().sceneIndex() == 1; }));
        // Looked up only after the scene has changed, because the ball belongs to the run's scene;
        // the reference is good only as long as that scene stays.
        Player& player = *engine().scene().find(names::kBall)->get<Player>();
        ASSERT_TRUE(until([&] { return RunView(player).startPanelShown(); }));
        // Down and up at the same point, with a frame between them so that the game sees the press
        // before the release. This starts the run without any movement, and the ball is then left
        // to lose by itself.
        engine().pushPointer({PointerEvent::Kind::Down, 0, {0.0f, -560.0f}});
        engine().frame(1.0f / 60.0f);
        engine().pushPointer({PointerEvent::Kind::Up, 0, {0.0f, -560.0f}});
        ASSERT_TRUE(until([&] { return player.runLost(); }));
    }
};

// Gives copies of the forms with this action, in the order the server lists them. It is a
// snapshot: a test that waits for a form has to call it again on each frame.
std::vector<FormServer::Form> formsOf(const FormServer& server, const std::string& action) {
    std::vector<FormServer::Form> found;
    for (const auto& f : server.forms()) {
        if (FormServer::field(f, "action") == action) {
            found.push_back(f);
        }
    }
    return found;
}

TEST(FairPlayClient, ARunFromATicketPostsItsReplayWhichVerifiesToThePostedScore) {
    const std::string ticket = ticketOf(4242, protocol::Board::AllTime).text();
    FormServer server([&](const FormServer::Form& f) -> FormServer::Reply {
        if (FormServer::field(f, "action") == "StartRun") {
            return {200, ticket};
        }
        return {200, "OK"};
    });
    // Declared after the server, so it is destroyed first: the game is gone before the server it
    // talks to, and the ticket the handler refers to outlives both.
    Session s(server.url());
    s.playALostRun(names::kPlay, server);
    const auto starts = formsOf(server, "StartRun");
    // One press asks for exactly one ticket; the all-time board is named "all" in the form.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], (FormServer::Form{{"action", "StartRun"}, {"board", "all"}}));
    ASSERT_TRUE(s.app->recorder().current());
    EXPECT_EQ(s.app->recorder().current()->start.course, ReplayStart::Course::Seed);
    EXPECT_EQ(s.app->recorder().current()->start.seed, 4242u);

    // The loss raised the best (from 0): the post carries the ticket and the replay.
    ASSERT_TRUE(s.until([&] {
        for (const auto& f : formsOf(server, "AddScore")) {
            if (!FormServer::field(f, "replay").empty()) {
                return true;
            }
        }
        return false;
    }));
    FormServer::Form post;
    for (const auto& f : formsOf(server, "AddScore")) {
        if (!FormServer::field(f, "replay").empty()) {
            post = f;
        }
    }
    // An ASSERT, as the loop below indexes all six fields. Their order is checked too, which a
    // lookup by name would not notice.
    ASSERT_EQ(post.size(), 6u);
    const std::vector<std::string> order{"action", "username", "score", "key", "ticket", "replay"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(post[i].first, order[i]);
    }
    EXPECT_EQ(FormServer::field(post, "ticket"), ticket);
    const auto file =
        protocol::Base64Url::decode(FormServer::field(post, "replay"), protocol::kMaxReplayBytes);
    ASSERT_TRUE(file);
    // Plays the posted bytes again with the game's own catalog. The verdict's score and seed come
    // from this replay, not from the form, so their agreement shows that the post is true to the
    // run.
    const Verdict v = ReplayVerifier(s.app->catalog()).verify(*file);
    ASSERT_TRUE(v.ok) << v.refusal;
    // Compared as text, because the form carries the score as text: both sides go through the same
    // formatting.
    EXPECT_EQ(formatGeneral(v.ending.score), FormServer::field(post, "score"));
    EXPECT_EQ(v.seed, 4242u);
    EXPECT_TRUE(v.ending.lost);
}

TEST(FairPlayClient, ARunOnTodaysCoursePostsItsDayBestWithItsTicket) {
    const protocol::RunTicket daily = ticketOf(777, protocol::Board::Daily);
    FormServer server([&](const FormServer::Form& f) -> FormServer::Reply {
        if (FormServer::field(f, "action") == "StartRun") {
            return {200, daily.text()};
        }
        return {200, "OK"};
    });
    Session s(server.url());
    // Filled by the recorder's callback, which is set before the run begins. It holds its own copy
    // of the replay and the state hash for the comparison at the end of the test.
    std::optional<std::pair<RunReplay, std::uint64_t>> finished;
    s.app->recorder().onRunFinished = [&](const RunRecorder::Finished& f) {
        finished.emplace(f.replay, f.stateHash);
    };
    s.playALostRun(names::kPlayDaily, server);
    EXPECT_EQ(s.app->recorder().current()->start.seed, 777u);
    ASSERT_TRUE(s.until([&] {
        for (const auto& f : formsOf(server, "AddScore")) {
            if (!FormServer::field(f, "ticket").empty()) {
                return true;
            }
        }
        return false;
    }));
    const Store& store = s.engine().store();
    const float best = read(store, kDailyBest);
    EXPECT_GT(best, 0.0f);
    // The day is the ticket's time of issue in whole days, 1'800'000'000 / 86400 = 20833, and not
    // the date on the machine running the test.
    EXPECT_EQ(read(store, kDailyBestDay), static_cast<std::int32_t>(daily.issued / 86400));
    for (const auto& f : formsOf(server, "AddScore")) {
        if (FormServer::field(f, "ticket").empty()) {
            // The name's first post, and the all-time best's: a daily ticket is not theirs.
            EXPECT_EQ(f.size(), 4u);
            continue;
        }
        EXPECT_EQ(FormServer::field(f, "ticket"), daily.text());
        EXPECT_EQ(FormServer::field(f, "score"), formatGeneral(best));
        const auto file =
            protocol::Base64Url::decode(FormServer::field(f, "replay"), protocol::kMaxReplayBytes);
        ASSERT_TRUE(file);
        const Verdict v = ReplayVerifier(s.app->catalog()).verify(*file);
        ASSERT_TRUE(v.ok) << v.refusal;
        // Exact equality of floats is meant: a replay has to compute the very same score, not one
        // close to it.
        EXPECT_EQ(v.ending.score, best);
        EXPECT_EQ(v.seed, 777u);
    }
    // The whole run, to the scene after it, plays to the hash the game had then: what was posted
    // with the ticket, and stored of it, changes nothing a replay computes.
    ASSERT_TRUE(s.until([&] { return finished.has_value(); }));
    const Verdict whole = ReplayVerifier(s.app->catalog()).verify(finished->first);
    ASSERT_TRUE(whole.ok) << whole.refusal;
    EXPECT_EQ(whole.ending.stateHash, finished->second);
}

TEST(FairPlayClient, ATicketThatComesTooLateLeavesTheRunLocalAndItsPostPlain) {
    const std::string ticket = ticketOf(99, protocol::Board::Daily).text();
    FormServer server([&](const FormServer::Form& f) -> FormServer::Reply {
        if (FormServer::field(f, "action") == "StartRun") {
            // The third value delays the reply, here by four seconds, longer than the game waits
            // for a ticket before it starts the run.
            return {200, ticket, std::chrono::milliseconds(4000)};
        }
        return {200, "OK"};
    });
    Session s(server.url());
    s.playALostRun(names::kPlayDaily, server);
    const auto starts = formsOf(server, "StartRun");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(FormServer::field(starts[0], "board"), "daily");
    // The run starts from the generator's own state instead of seed 99, so the ticket that arrives
    // later has no part in it.
    EXPECT_EQ(s.app->recorder().current()->start.course, ReplayStart::Course::GeneratorState);
    ASSERT_TRUE(s.until([&] { return formsOf(server, "AddScore").size() >= 2; }));
    // The name's first post and the run's: both plain, the Part's four fields.
    for (const auto& f : formsOf(server, "AddScore")) {
        EXPECT_EQ(f.size(), 4u);
    }
}

TEST(FairPlayClient, TheLeaderboardShowsEitherBoardWithThePlacesAndPlaysARowsRun) {
    float score = -1.0f;
    // A bot's run serves as the kept replay; the call also sets score, which the game's log must
    // name once the run has been watched.
    const std::string replay = protocol::Base64Url::encode(test::botReplayFile(1, &score));
    ASSERT_FALSE(replay.empty());
    FormServer server([&](const FormServer::Form& f) -> FormServer::Reply {
        const std::string action = FormServer::field(f, "action");
        // A request without a board field counts as all-time, which is how the scene first asks
        // for its scores.
        const bool daily = FormServer::field(f, "board") == "daily";
        if (action == "GetScores") {
            return {200, daily ? "dana,50,dora,40" : "ann,120,bob,90"};
        }
        if (action == "GetRank") {
            // The reply is the place and the board's size. Place 0 means the player is not on the
            // board, so "0,3" shows no number at all.
            return {200, daily ? "0,3" : "1234,56789"};
        }
        if (action == "GetReplay") {
            // Only dora has a run to watch; dana's row gets a 404 with an empty body.
            return FormServer::field(f, "username") == "dora" ? FormServer::Reply{200, replay}
                                                              : FormServer::Reply{404, ""};
        }
        return {200, "OK"};
    });
    Session s(server.url());
    // A name of its own already: the scene posts nothing but its two questions.
    write(s.engine().store(), kUserName, "tester");
    s.engine().startScene(3);
    // Scores and place come in two separate replies, in either order, so the wait is for both
    // texts.
    ASSERT_TRUE(s.until([&] {
        return s.text(names::kRank) == "You: #1,234 of 56,789" &&
               s.text(names::kBoardRows[0]) == "ann(120)";
    }));
    EXPECT_EQ(formsOf(server, "GetScores").front(), (FormServer::Form{{"action", "GetScores"}}));
    EXPECT_EQ(formsOf(server, "GetRank").front(),
              (FormServer::Form{{"action", "GetRank"}, {"username", "tester"}, {"board", "all"}}));

    s.press(names::kDailyTab);
    ASSERT_TRUE(s.until([&] {
        return s.text(names::kBoardRows[1]) == "dora(40)" &&
               s.text(names::kRank) == "You: not on this board";
    }));
    const auto fetched = formsOf(server, "GetScores");
    // Opening the scene and pressing the tab make one request each, two in all.
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(FormServer::field(fetched[1], "board"), "daily");

    // A row whose run the server does not keep: nothing to watch.
    s.press(names::kBoardRows[0]);
    ASSERT_TRUE(s.until([&] { return formsOf(server, "GetReplay").size() == 1; }));
    // The server having the request does not mean that the game has handled its reply, so thirty
    // more frames, half a second of game time, give a wrongly opened inset the chance to show.
    for (int i = 0; i < 30; ++i) {
        s.engine().frame(1.0f / 60.0f);
    }
    EXPECT_FALSE(s.engine().insetShown());
    // The second row's run plays in the game, to its score, and the board comes back.
    s.press(names::kBoardRows[1]);
    ASSERT_TRUE(s.until([&] { return s.engine().insetShown(); }));
    const auto asked = formsOf(server, "GetReplay").back();
    EXPECT_EQ(asked, (FormServer::Form{
                         {"action", "GetReplay"}, {"username", "dora"}, {"board", "daily"}}));
    // At most 40000 frames of 1/60 s, about eleven minutes of game time, so a replay that never
    // ends fails the test instead of hanging it.
    for (int i = 0; i < 40000 && s.engine().insetShown(); ++i) {
        s.engine().frame(1.0f / 60.0f);
    }
    EXPECT_FALSE(s.engine().insetShown());
    const auto lines = s.app->log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "replay: the run ended with the score " + formatGeneral(score)),
              lines.end());
    // The run was shown as an inset, so the leaderboard is still the current scene.
    EXPECT_EQ(s.engine().sceneIndex(), 3);
}

TEST(FairPlayClient, ARunBeingVerifiedIsPostedAgainAfterTheServersWaitUntilItsVerdict) {
    const std::string ticket = ticketOf(4242, protocol::Board::AllTime).text();
    // Atomic, so the count holds even when the handler runs on another thread than the test.
    std::atomic<int> runPosts{0};
    FormServer server([&](const FormServer::Form& f) -> FormServer::Reply {
        if (FormServer::field(f, "action") == "StartRun") {
            return {200, ticket};
        }
        if (FormServer::field(f, "replay").empty()) {
            return {200, "OK"};
        }
        // Only posts with a replay are counted, as the plain ones have returned above. The first
        // gets a 202 with a wait of one second, and the next one the verdict.
        if (++runPosts == 1) {
            return {202, "the run is being verified: post it again later for the verdict",
                    std::chrono::milliseconds(0), "Retry-After: 1\r\n"};
        }
        return {200, "score added"};
    });
    Session s(server.url());
    s.playALostRun(names::kPlay, server);
    const auto logged = [&](const std::string& line) {
        const auto lines = s.app->log().lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // Ten real seconds a try at most, for a loaded machine.
    for (int tries = 0; tries < 6 && !logged("score added"); ++tries) {
        // The result is dropped on purpose: the loop tries up to six times, and the ASSERT after
        // it decides.
        s.until([&] { return logged("score added"); });
    }
    ASSERT_TRUE(logged("score added"));
    std::vector<FormServer::Form> posts;
    for (const auto& f : formsOf(server, "AddScore")) {
        if (!FormServer::field(f, "replay").empty()) {
            posts.push_back(f);
        }
    }
    // Exactly two: the 202 leads to one more post, and the final answer to none. The second must
    // equal the first field by field, ticket and replay included.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1], posts[0]);
    EXPECT_EQ(FormServer::field(posts[1], "ticket"), ticket);
    // After the verdict nothing is left to send: the unposted mark is 0, and the ticket and posted
    // entries kept for the best run are empty.
    Store& store = s.engine().store();
    EXPECT_EQ(read(store, kScoreUnposted), 0);
    EXPECT_EQ(read(store, kBestRunTicket), "");
    EXPECT_EQ(read(store, kBestRunPosted), "");
}

TEST(FairPlayClient, TheFinalCardPlaysThePlayersOwnBestRun) {
    float score = -1.0f;
    const std::string replay = protocol::Base64Url::encode(test::botReplayFile(1, &score));
    FormServer server([](const FormServer::Form&) { return FormServer::Reply{200, "OK"}; });
    Session s(server.url());
    // Stored before the scene starts, in the same Base64Url text a server sends. No run is played
    // first, so the inset can only come from the store.
    write(s.engine().store(), kBestRunReplay, replay);
    s.engine().startScene(1);
    s.press(names::kWatchBest);
    ASSERT_TRUE(s.until([&] { return s.engine().insetShown(); }));
}

TEST(FairPlayClient, ThePlaceLineGroupsItsNumbersAsEachLanguageDoes) {
    struct Case {
        long long rank, size;
        SystemLanguage language;
        const char* text;
    };
    // The rows cover no separator (999), one (1,234), two (1,000,000), the Turkish dot in place of
    // the comma, and place 0, which leaves out both numbers in either language.
    const Case cases[] = {
        {1, 1, SystemLanguage::English, "You: #1 of 1"},
        {1234, 56789, SystemLanguage::English, "You: #1,234 of 56,789"},
        {999, 1000000, SystemLanguage::English, "You: #999 of 1,000,000"},
        {1234, 56789, SystemLanguage::Turkish, "Sen: #1.234 / 56.789"},
        {0, 12, SystemLanguage::English, "You: not on this board"},
        {0, 12, SystemLanguage::Turkish, "Sen: bu tabloda yoksun"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhenStart::rankText(c.rank, c.size, c.language), c.text);
    }
}

}  // namespace
}  // namespace ch
