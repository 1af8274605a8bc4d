#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "leaderboard/LeaderboardWorlds.h"
#include "platform/Button.h"
#include "platform/Label.h"

namespace ch {
namespace {

using test::actions;
using test::BoardWorld;
using test::MenuWorld;

// "p1,1,p2,2,..." with `count` fields.
std::string pairs(int count) {
    // Counts fields, not pairs: pairs(4) gives "p1,1,p2,2". For i = 3 the row is 3 / 2 + 1 = 2 and
    // the odd index writes the bare number. An odd count ends in a name without a score.
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            out += ',';
        }
        const int row = i / 2 + 1;
        out += i % 2 == 0 ? "p" + std::to_string(row) : std::to_string(row);
    }
    return out;
}

// The ten row texts: `shown` first, the rest untouched ("-").
std::vector<std::string> rows(std::vector<std::string> shown) {
    // Pads a short list with "-" and would cut a longer one, so the result has ten entries
    // whatever is passed.
    shown.resize(10, "-");
    return shown;
}

TEST(WhenStartReply, FillsTheRowsOfTheLoadedScene) {
    const struct {
        int scene;
        std::string reply;
        std::vector<std::string> expected;
    } cases[] = {
        {3, "a,1,b,2,c", rows({"a(1)", "b(2)"})},
        {3, "a,,b,2", rows({"a()", "b(2)"})},
        {3, " a ,\"1\"", rows({" a (\"1\")"})},  // verbatim: no trimming, no unquoting
        {1, pairs(20), rows({"p1(1)", "p2(2)", "p3(3)", "p4(4)", "p5(5)"})},
        {3, pairs(24),
         rows({"p1(1)", "p2(2)", "p3(3)", "p4(4)", "p5(5)", "p6(6)", "p7(7)", "p8(8)", "p9(9)",
               "p10(10)"})},
        {3, "", rows({})},
        {3, "lonely", rows({})},
        {0, pairs(20), rows({})},
        {2, pairs(20), rows({})},
    };
    // A last field without a partner is dropped ("c", "lonely"), while an empty score keeps its
    // row as "a()". Scene 1 has five rows to fill and scene 3 ten, so the eleventh and twelfth
    // pair of pairs(24) go nowhere. Scenes 0 and 2 leave every row alone.
    for (const auto& c : cases) {
        BoardWorld f;
        // With a name stored, the start sends a single GetScores, which the last check relies on.
        write(f.world.store(), kUserName, "me");
        f.world.http().replies["GetScores"] = c.reply;
        f.world.start(c.scene);
        f.world.frames(1);
        EXPECT_EQ(f.texts(), c.expected) << "scene " << c.scene << " reply '" << c.reply << "'";
        // The raw reply is logged in every scene, even where no row shows it.
        EXPECT_TRUE(f.world.logged(c.reply)) << c.reply;
        EXPECT_EQ(actions(f.world.http()), std::vector<std::string>{"GetScores"});
    }
}

TEST(WhenStartReply, LeavingTheSceneDropsTheReplyAndItsFetch) {
    BoardWorld f;
    f.world.http().deliver = false;
    f.world.start(3);  // empty store: a first name is posted, then the table fetched
    ASSERT_EQ(actions(f.world.http()), (std::vector<std::string>{"AddScore", "GetScores"}));
    // Leaves while both replies are still held. The first start has stored a name by now, so scene
    // 0 fetches without posting.
    f.world.engine().loadScene(0);
    f.world.frames(1);
    f.world.http().deliver = true;
    f.world.frames(3);
    // Only the new scene's own fetch; the old post's reply started nothing.
    EXPECT_EQ(actions(f.world.http()),
              (std::vector<std::string>{"AddScore", "GetScores", "GetScores"}));
}

TEST(WhenStartOffline, TheTableSaysOfflineUntilTheServerAnswers) {
    // Game seconds of frames at 60 a second (the controller's scenes run at time scale 1 here).
    const int retry = static_cast<int>(WhenStart::kRetrySeconds * 60.0f) + 2;
    for (int scene : {0, 1, 3}) {
        SCOPED_TRACE(scene);
        BoardWorld f;
        write(f.world.store(), kUserName, "me");
        f.world.start(scene);
        f.world.frames(1);
        // No reply came: the first row says so in the scenes that show a table.
        EXPECT_EQ(f.texts(), rows({scene == 0 ? "-" : "Offline"}));
        f.world.frames(retry);
        EXPECT_EQ(actions(f.world.http()), (std::vector<std::string>{"GetScores", "GetScores"}));
        // The server is back: the table, and no more tries.
        f.world.http().replies["GetScores"] = "a,1";
        f.world.frames(retry);
        EXPECT_EQ(f.texts(), rows({scene == 0 ? "-" : "a(1)"}));
        f.world.frames(3 * retry);
        EXPECT_EQ(actions(f.world.http()).size(), 3u);
    }
    // A reply without rows still takes "Offline" back; a table once shown stays when the
    // server goes away again.
    BoardWorld f;
    write(f.world.store(), kUserName, "me");
    f.world.start(3);
    f.world.frames(1);
    f.world.http().replies["GetScores"] = "";
    f.world.frames(retry);
    EXPECT_EQ(f.texts(), rows({}));
    f.world.http().replies["GetScores"] = "a,1";
    f.board->start(f.board->GetScores());
    f.world.frames(1);
    f.world.http().replies.clear();
    f.board->start(f.board->GetScores());
    f.world.frames(1);
    EXPECT_EQ(f.texts(), rows({"a(1)"}));
}

TEST(WhenStartOffline, TheTableSaysOfflineInTurkish) {
    Label* first = nullptr;
    test::TestWorld turkish(
        [&first](int, Scene& scene) {
            first = &scene.create("row1").add<Label>("-");
            scene.create("WhenStart").add<WhenStart>().birinci = first;
        },
        SystemLanguage::Turkish);
    write(turkish.store(), kUserName, "me");
    turkish.start(1);
    turkish.frames(1);
    EXPECT_EQ(first->text, "Çevrimdışı");
}

TEST(WhenStartOffline, ABestMadeOfflineIsPostedOnceTheServerAnswers) {
    // A post that reached nobody marks the best as waiting; one that is answered, as not.
    {
        BoardWorld f;
        write(f.world.store(), kUserName, "me");
        f.world.start(1);
        f.board->start(f.board->ReportScore("me"));
        f.world.frames(1);
        EXPECT_EQ(read(f.world.store(), kScoreUnposted), 1);
        f.world.http().replies["AddScore"] = "ok";
        f.board->start(f.board->ReportScore("me"));
        f.world.frames(1);
        EXPECT_EQ(read(f.world.store(), kScoreUnposted), 0);
    }
    // An install always online never stores the mark.
    {
        BoardWorld f;
        write(f.world.store(), kUserName, "me");
        f.world.http().replies["AddScore"] = "ok";
        f.world.start(1);
        f.board->start(f.board->ReportScore("me"));
        f.world.frames(1);
        for (const auto& entry : f.world.store().entries()) {
            EXPECT_NE(entry.key, kScoreUnposted.name);
        }
    }
    const int retry = static_cast<int>(WhenStart::kRetrySeconds * 60.0f) + 2;
    BoardWorld f;
    Store& store = f.world.store();
    write(store, kUserName, "me");
    write(store, kCurrentHighScore, 57.0f);
    write(store, kScoreUnposted, 1);
    f.world.start(1);
    // The best whose post reached nobody is posted at the start; nobody answers it again.
    EXPECT_EQ(actions(f.world.http()), (std::vector<std::string>{"AddScore", "GetScores"}));
    f.world.frames(retry);
    EXPECT_EQ(read(store, kScoreUnposted), 1);
    EXPECT_EQ(actions(f.world.http()).size(), 4u);  // the post's fetch and one try
    // The server answers again: the best goes out with the table's fetch, once.
    f.world.http().replies["GetScores"] = "a,1";
    f.world.http().replies["AddScore"] = "ok";
    f.world.frames(retry);
    const auto& sent = f.world.http().sent;
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[5].field("action"), "AddScore");
    EXPECT_EQ(sent[5].field("score"), "57");
    EXPECT_EQ(read(store, kScoreUnposted), 0);
    const std::size_t count = sent.size();
    f.world.frames(3 * retry);
    EXPECT_EQ(f.world.http().sent.size(), count);
    // The next start has nothing to post.
    f.world.start(3);
    f.world.frames(1);
    EXPECT_EQ(f.world.http().sent.back().field("action"), "GetScores");
    EXPECT_EQ(f.world.http().sent.size(), count + 1);
}

// The AddScore forms sent so far.
std::vector<test::RecordingHttp::Sent> scorePosts(const test::RecordingHttp& http) {
    std::vector<test::RecordingHttp::Sent> out;
    for (const auto& s : http.sent) {
        if (s.field("action") == "AddScore") {
            out.push_back(s);
        }
    }
    return out;
}

// A best kept with the ticket and replay of its run, the controller in the leaderboard scene,
// the server answering every post of it `status` (with `retryAfter` s, or none; `delivered`
// false: no reply comes until the test lets it).
struct UndecidedBest {
    BoardWorld f;
    UndecidedBest(long status, int retryAfter, std::string said = "the run is being verified",
                  bool delivered = true) {
        Store& store = f.world.store();
        write(store, kUserName, "me");
        write(store, kCurrentHighScore, 57.0f);
        write(store, kBestRunTicket, "TICKET");
        write(store, kBestRunPosted, "REPLAY");
        auto& http = f.world.http();
        http.replies["GetScores"] = "a,1";
        http.replies["AddScore"] = said;
        http.statuses["AddScore"] = status;
        if (retryAfter >= 0) {
            http.retryAfter["AddScore"] = retryAfter;
        }
        http.deliver = delivered;
        f.world.start(3);
        f.board->start(f.board->ReportScore("me"));
        f.world.frames(1);  // the first post's reply
    }
    std::size_t posts() { return scorePosts(f.world.http()).size(); }
};

TEST(WhenStartRepost, ABestTheServerHasNotDecidedIsPostedAgainAfterItsWaitUntilAVerdict) {
    const struct {
        long status;
        int retryAfter;  // s; -1: none said
        float waited;    // game seconds before the post again
    } cases[] = {
        {202, -1, WhenStart::kRepostSeconds},
        {202, 0, WhenStart::kRepostShortestSeconds},
        {503, 2, 2.0f},
        {429, 1, 1.0f},
        {503, 100000, WhenStart::kRepostLongestSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " Retry-After " << c.retryAfter);
        UndecidedBest u(c.status, c.retryAfter);
        Store& store = u.f.world.store();
        ASSERT_EQ(u.posts(), 1u);
        EXPECT_EQ(read(store, kScoreUnposted), 1);
        // Frames of 1/60 s: nothing more until the wait is over, then the very same post.
        const int frames = static_cast<int>(c.waited * 60.0f);
        u.f.world.frames(frames - 3);
        EXPECT_EQ(u.posts(), 1u);
        u.f.world.frames(6);
        ASSERT_EQ(u.posts(), 2u);
        const auto again = scorePosts(u.f.world.http());
        ASSERT_EQ(again[1].fields.size(), again[0].fields.size());
        for (std::size_t k = 0; k < again[0].fields.size(); ++k) {
            EXPECT_EQ(again[1].fields[k].name, again[0].fields[k].name);
            EXPECT_EQ(again[1].fields[k].value, again[0].fields[k].value);
        }
        EXPECT_EQ(again[1].field("ticket"), "TICKET");
        EXPECT_EQ(again[1].field("replay"), "REPLAY");
        EXPECT_EQ(again[1].field("score"), "57");
        // "Being verified" is logged once, however often it is heard.
        const auto lines = u.f.world.log().lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "the run is being verified"), 1);

        // The verdict ends the posts and the kept run.
        u.f.world.http().statuses["AddScore"] = 200;
        u.f.world.http().replies["AddScore"] = "score added";
        u.f.world.frames(frames + 3);
        EXPECT_EQ(u.posts(), 3u);
        EXPECT_TRUE(u.f.world.logged("score added"));
        EXPECT_EQ(read(store, kScoreUnposted), 0);
        EXPECT_EQ(read(store, kBestRunTicket), "");
        EXPECT_EQ(read(store, kBestRunPosted), "");
        u.f.world.frames(static_cast<int>(WhenStart::kRepostLongestSeconds * 60.0f) + 3);
        EXPECT_EQ(u.posts(), 3u);
    }
}

TEST(WhenStartRepost, ARefusedRunIsLoggedOnceAndNeverPostedAgain) {
    const std::string refusal = "run refused: the replay scores 56";
    UndecidedBest u(403, 5, refusal);
    u.f.world.frames(static_cast<int>(WhenStart::kRepostLongestSeconds * 60.0f) + 3);
    EXPECT_EQ(u.posts(), 1u);
    Store& store = u.f.world.store();
    EXPECT_EQ(read(store, kScoreUnposted), 0);
    EXPECT_EQ(read(store, kBestRunTicket), "");
    const auto lines = u.f.world.log().lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), refusal), 1);
    // The next start has nothing to post.
    u.f.world.start(3);
    u.f.world.frames(3);
    EXPECT_EQ(u.posts(), 1u);
}

TEST(WhenStartRepost, NoSecondPostGoesOutWhileOneIsInFlight) {
    UndecidedBest u(202, -1, "the run is being verified", false);
    BoardWorld& f = u.f;
    Store& store = f.world.store();
    auto& http = f.world.http();
    f.world.frames(static_cast<int>(WhenStart::kRepostLongestSeconds * 60.0f) + 3);
    // A newer best meanwhile: it waits for the reply in flight.
    write(store, kCurrentHighScore, 60.0f);
    f.board->start(f.board->ReportScore("me"));
    EXPECT_EQ(scorePosts(http).size(), 1u);
    // The reply: the newer best goes out at once, and then after the wait only.
    http.deliver = true;
    f.world.frames(2);
    ASSERT_EQ(scorePosts(http).size(), 2u);
    EXPECT_EQ(scorePosts(http)[1].field("score"), "60");
    f.world.frames(static_cast<int>(WhenStart::kRepostSeconds * 60.0f) - 3);
    EXPECT_EQ(scorePosts(http).size(), 2u);
}

TEST(WhenStart, FirstStartMakesPostsAndShowsAName) {
    MenuWorld m;
    auto& w = m.world;
    w.start(0);
    const std::string name = read(w.store(), kUserName);
    // "user" and nine digits, the first not zero: a number from 100000000 to 999999999.
    EXPECT_TRUE(std::regex_match(name, std::regex("user[1-9][0-9]{8}"))) << name;
    EXPECT_EQ(m.widget<Label>("usernameTxt").text, name);
    // Each item missing from the store is set to slot 1.
    for (IntKey item : {kCurrentBall, kCurrentTrail, kCurrentPlatform}) {
        EXPECT_EQ(read(w.store(), item), 1) << item.name;
    }
    const auto& sent = w.http().sent;
    ASSERT_EQ(actions(w.http()), (std::vector<std::string>{"AddScore", "GetScores"}));
    std::vector<std::string> names;
    for (const auto& f : sent[0].fields) {
        names.push_back(f.name);
    }
    // Field order is checked as well as the names; the key comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"action", "username", "score", "key"}));
    EXPECT_EQ(sent[0].field("username"), name);
    EXPECT_EQ(sent[0].field("score"), "0");
    EXPECT_EQ(sent[0].url, "https://scores.test/LeaderBoard.php");
    ASSERT_EQ(sent[1].fields.size(), 1u);  // "action" alone

    // The post's reply brings a second fetch.
    w.frames(2);
    EXPECT_EQ(actions(w.http()), (std::vector<std::string>{"AddScore", "GetScores", "GetScores"}));
}

TEST(WhenStart, LaterStartKeepsTheNameAndItems) {
    MenuWorld m;
    auto& w = m.world;
    write(w.store(), kUserName, "alice");
    write(w.store(), kCurrentBall, 3);
    write(w.store(), kCurrentTrail, 4);
    w.start(0);
    w.frames(2);
    EXPECT_EQ(read(w.store(), kUserName), "alice");
    EXPECT_EQ(read(w.store(), kCurrentBall), 3);
    EXPECT_EQ(read(w.store(), kCurrentTrail), 4);
    // Filled in alone: the missing platform becomes 1 while ball 3 and trail 4 stay, so each item
    // is looked at by itself.
    EXPECT_EQ(read(w.store(), kCurrentPlatform), 1);
    EXPECT_EQ(actions(w.http()), std::vector<std::string>{"GetScores"});
    EXPECT_EQ(m.widget<Label>("usernameTxt").text, "alice");
    EXPECT_EQ(m.widget<Label>("userNameTxt").text, "alice");
}

TEST(WhenStart, ReportsTheStoredBestInTheGeneralFormat) {
    const struct {
        float best;
        const char* text;
    } cases[] = {{57.0f, "57"}, {12.5f, "12.5"}, {12345678.0f, "1.234568E+07"}};
    // Seven significant digits, with an exponent for large values: 12345678 rounds to
    // 1.234568E+07, while 57 carries no decimal point.
    for (const auto& c : cases) {
        BoardWorld f;
        write(f.world.store(), kUserName, "me");
        f.world.start(1);
        // Written after the start, so the reported score must come from the store at the time of
        // the call.
        write(f.world.store(), kCurrentHighScore, c.best);
        f.board->start(f.board->ReportScore("bob"));
        // The start's own fetch is already in the list, hence the last request and not the first.
        // It is there without running a frame.
        const auto& last = f.world.http().sent.back();
        EXPECT_EQ(last.field("action"), "AddScore");
        EXPECT_EQ(last.field("username"), "bob");
        EXPECT_EQ(last.field("score"), c.text);
    }
}

TEST(WhenStart, AddScoreKeepsARunningTotalFrom100) {
    BoardWorld f;
    f.world.start(0);
    // With no total stored, counting begins at 100: 100 + 5 = 105, and then 105 - 7 = 98. Negative
    // amounts are taken as they are.
    f.board->AddScore(5);
    EXPECT_EQ(read(f.world.store(), kScore), 105);
    f.board->AddScore(-7);
    EXPECT_EQ(read(f.world.store(), kScore), 98);
}

TEST(LeaderboardScene, ShowsTheTopTenAndGoesBack) {
    MenuWorld m;
    auto& w = m.world;
    write(w.store(), kUserName, "me");
    w.http().replies["GetScores"] = pairs(24);
    w.start(3);
    w.frames(1);
    const char* names[] = {"birinci", "ikinci",  "ucuncu",    "dorduncu",  "besinci",
                           "altinci", "yedinci", "sekizinci", "dokuzuncu", "onuncu"};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(m.widget<Label>(names[k]).text,
                  "p" + std::to_string(k + 1) + "(" + std::to_string(k + 1) + ")");
    }
    w.press(names::kGoMenu);
    w.frames(70);  // the fade takes one game second
    EXPECT_EQ(w.engine().sceneIndex(), 0);
}

TEST(MainMenuScene, ButtonsLeadToTheirScenes) {
    const struct {
        const char* button;
        int scene;
    } cases[] = {{"FadeSt", 1}, {"goMarket", 2}, {"goLeaderboard", 3}, {"goShop", 4}};
    for (const auto& c : cases) {
        // A fresh world for each button, since a press leaves the menu for another scene.
        MenuWorld m;
        m.world.start(0);
        m.world.press(c.button);
        // Each fades first: one game second, two and a half for the run.
        m.world.frames(200);
        EXPECT_EQ(m.world.engine().sceneIndex(), c.scene) << c.button;
    }
    MenuWorld m;
    m.world.start(0);
    m.world.press("exitGame");
    // Quitting has no fade: one frame is enough.
    m.world.frames(1);
    EXPECT_TRUE(m.world.engine().quitRequested());
}

TEST(GetScore, CaptionFollowsTheLanguage) {
    const struct {
        SystemLanguage language;
        float best;
        const char* text;
    } cases[] = {
        {SystemLanguage::Turkish, 57.0f, "SENİN SKORUN: 57"},
        {SystemLanguage::English, 57.0f, "YOUR SCORE: 57"},
        {SystemLanguage::Other, 12.5f, "YOUR SCORE: 12.5"},
        {SystemLanguage::English, 0.0f, "YOUR SCORE: 0"},
    };
    // Languages other than Turkish get the English caption. The best score is stored before the
    // start, and the caption is complete without running a frame.
    for (const auto& c : cases) {
        MenuWorld m(c.language);
        write(m.world.store(), kCurrentHighScore, c.best);
        m.world.start(0);
        EXPECT_EQ(m.widget<Label>("GetScore").text, c.text);
    }
}

}  // namespace
}  // namespace ch
