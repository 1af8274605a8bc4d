/*
 * Checks what confirming a name on the settings screen does to the store, the labels and the
 * requests sent. A confirmed name is stored and shown at once, while the server hears of it in two
 * steps: a delete of the old row, then, after its reply, a post of the new name. RenameWorld
 * drives the real menu through this and can hold replies back with the recording client's
 * `deliver` flag. ConfiguredWorld serves the tests that need their own gift code or random source.
 * The last tests follow the install key through the same requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "game/SceneNames.h"
#include "game/leaderboard/SetUserName.h"
#include "game/progression/StoreKeys.h"
#include "leaderboard/LeaderboardWorlds.h"
#include "platform/Label.h"
#include "platform/SecureRandom.h"
#include "platform/TextEntry.h"

namespace ch {
namespace {

using test::actions;
using test::MenuWorld;

// The main menu settled with a stored name, the settings screen open and nothing sent yet.
struct RenameWorld : MenuWorld {
    explicit RenameWorld(const std::string& name = "old") {
        // Stored before the scene starts, because a start with an empty store makes up a name and
        // posts it.
        write(world.store(), kUserName, name);
        world.start(0);
        world.press(names::kOpenSettings);
        world.frames(2);
        // Drops the table fetch made by the start, so that a test's list begins with its own
        // rename.
        world.http().sent.clear();
    }
    // Types `text` into the entry and confirms it, one frame for each.
    void enter(const std::string& text) {
        widget<TextEntry>("inp").setText("");
        world.engine().ui().type(widget<TextEntry>("inp"), text);
        world.frames(1);
        world.press(names::kSetUserName);
        world.frames(1);
    }
};

// The "same" case matters because both requests then concern one row: a post that overtook the
// delete would find the row still there, and the delete would then remove it.
TEST(SetUserName, RenamePostsTheNewNameOnlyOnceTheDeleteIsAnswered) {
    const struct {
        const char* before;
        const char* entered;
    } cases[] = {{"old", "neo"}, {"same", "same"}};
    for (const auto& c : cases) {
        RenameWorld r(c.before);
        write(r.world.store(), kCurrentHighScore, 57.0f);
        // Holds every reply back, so the frames below pass with the delete still unanswered.
        r.world.http().deliver = false;
        r.enter(c.entered);
        r.world.frames(3);
        // The server has not answered the delete: nothing else goes out.
        const auto& sent = r.world.http().sent;
        ASSERT_EQ(actions(r.world.http()), (std::vector<std::string>{"DeleteScore"})) << c.before;
        // The delete must carry the old name although the store already holds the new one.
        EXPECT_EQ(sent[0].field("username"), c.before);
        EXPECT_EQ(read(r.world.store(), kUserName), c.entered);
        EXPECT_EQ(r.widget<Label>("userNameTxt").text, c.entered);
        EXPECT_EQ(r.widget<Label>("usernameTxt").text, c.entered);

        // Its reply brings its fetch and the post of the new name, whose reply brings another.
        r.world.http().deliver = true;
        r.world.frames(3);
        ASSERT_EQ(actions(r.world.http()),
                  (std::vector<std::string>{"DeleteScore", "GetScores", "AddScore", "GetScores"}))
            << c.before;
        // `sent` is a reference to the live list, so it has grown since the checks above: index 2
        // is the post released by the delete's reply.
        EXPECT_EQ(sent[2].field("username"), c.entered);
        EXPECT_EQ(sent[2].field("score"), "57");
    }
}

TEST(SetUserName, TheEnterKeyConfirmsTheNameAsTheSaveButtonDoes) {
    RenameWorld r;
    r.world.http().deliver = false;
    r.widget<TextEntry>("inp").setText("neo");
    r.widget<TextEntry>("inp").submit();
    // No frame has run since submit(), so the delete, the stored name and the label all come from
    // within that call.
    EXPECT_EQ(actions(r.world.http()), (std::vector<std::string>{"DeleteScore"}));
    EXPECT_EQ(read(r.world.store(), kUserName), "neo");
    EXPECT_EQ(r.widget<Label>("usernameTxt").text, "neo");
}

TEST(SetUserName, TheEntryLimitsLengthAndCommas) {
    RenameWorld r;
    r.world.http().deliver = false;
    r.enter("a,b,c" + std::string(20, 'x'));
    // Commas are dropped before the length counts: 25 characters typed leave "abc" and 20 x, cut
    // to 16, which is 3 + 13. Counting the commas would leave 11 x.
    EXPECT_EQ(read(r.world.store(), kUserName), "abc" + std::string(13, 'x'));
}

// The code is taken in capitals, as configured or in small letters, but not in other mixes or with
// a trailing space. It adds 2000 to the 100 held and sets the flag, which blocks a second gift. An
// entry that is not empty becomes the name, whether it is the code or not.
TEST(SetUserName, GiftCodeGivesItsCrystalsOnce) {
    const struct {
        const char* entry;
        int flag;
        float moneyAfter;
        int flagAfter;
        const char* nameAfter;
    } cases[] = {
        {"KORVUNE", 0, 2100.0f, 1, "KORVUNE"},
        {"Korvune", 0, 2100.0f, 1, "Korvune"},
        {"korvune", 0, 2100.0f, 1, "korvune"},
        {"korvune", 1, 100.0f, 1, "korvune"},
        {"KorVune", 0, 100.0f, 0, "KorVune"},
        {"Korvune ", 0, 100.0f, 0, "Korvune "},
        {"", 0, 100.0f, 0, "old"},
    };
    for (const auto& c : cases) {
        RenameWorld r;
        write(r.world.store(), kCurrentMoney, 100.0f);
        write(r.world.store(), kKorvune, c.flag);
        r.enter(c.entry);
        EXPECT_EQ(read(r.world.store(), kCurrentMoney), c.moneyAfter) << c.entry;
        EXPECT_EQ(read(r.world.store(), kKorvune), c.flagAfter) << c.entry;
        EXPECT_EQ(read(r.world.store(), kUserName), c.nameAfter) << c.entry;
        if (std::string(c.entry).empty()) {
            // An empty entry must not send even the delete, or the player's row would go with no
            // new name to replace it.
            EXPECT_TRUE(r.world.http().sent.empty());
        }
    }
}

TEST(SetUserName, GiftCodeIsTheBuildSetting) {
    const struct {
        const char* code;
        const char* entry;
        float money;
    } cases[] = {
        {"Nebula", "NEBULA", 2000.0f},
        {"Nebula", "nebula", 2000.0f},
        {"Nebula", "Korvune", 0.0f},
        {"", "", 0.0f},  // no code set: nothing, not even for an empty entry
    };
    for (const auto& c : cases) {
        Config config;
        config.scoreServerUrl = "https://scores.test/LeaderBoard.php";
        config.giftCode = c.code;
        test::ConfiguredWorld w(config);
        write(*w.store, kUserName, "old");
        w.engine->startScene(0);
        w.engine->scene().find(names::kUserNameEntry)->get<TextEntry>()->setText(c.entry);
        w.engine->scene().find("SetUserName")->get<SetUserName>()->setUserName();
        // The store starts without money, so the amount read is the gift alone.
        EXPECT_EQ(read(*w.store, kCurrentMoney), c.money) << c.code << " " << c.entry;
        // The code never reaches the log.
        if (c.code[0] != '\0') {
            // The guard above is needed because an empty string is found in every line, which
            // would fail this check.
            for (const std::string& line : w.log.lines()) {
                EXPECT_EQ(line.find(c.code), std::string::npos) << line;
            }
        }
    }
}

TEST(InstallSecret, SentWithPostsAndDeletesOnly) {
    RenameWorld r;
    r.enter("neo");
    r.world.frames(2);  // the post of the new name follows the delete's reply
    const std::string key = read(r.world.store(), kInstallKey);
    // A mismatch prints the key's length, not the key, which keeps the secret out of the test
    // output.
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{64}"))) << key.size();
    int withKey = 0;
    for (const auto& s : r.world.http().sent) {
        // Looks for the field's name, not its value, so a fetch that sent an empty key would be
        // caught too.
        const bool hasKey = std::any_of(s.fields.begin(), s.fields.end(),
                                        [](const FormField& f) { return f.name == "key"; });
        if (s.field("action") == "GetScores") {
            EXPECT_FALSE(hasKey);
        } else {
            EXPECT_EQ(s.fields.back().name, "key") << s.field("action");
            EXPECT_EQ(s.field("key"), key);
            ++withKey;
        }
    }
    // One delete and one post; this also proves that the loop met both.
    EXPECT_EQ(withKey, 2);
    for (const std::string& line : r.world.log().lines()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
    // A second install draws its own.
    RenameWorld other;
    other.enter("neo");
    EXPECT_NE(read(other.world.store(), kInstallKey), key);
}

// A random source that reports failure and leaves the buffer untouched.
class BrokenSource final : public SecureRandom {
  public:
    bool fill(std::span<std::uint8_t>) override { return false; }
};

TEST(InstallSecret, NoSourceSendsNoneAndStoresNone) {
    Config config;
    config.scoreServerUrl = "https://scores.test/LeaderBoard.php";
    test::ConfiguredWorld w(config, std::make_unique<BrokenSource>());
    w.engine->startScene(0);
    ASSERT_FALSE(w.http->sent.empty());
    // The fresh store makes the start post a new name, and that post still goes out when no key
    // can be drawn.
    EXPECT_EQ(w.http->sent[0].field("action"), "AddScore");
    EXPECT_EQ(w.http->sent[0].field("key"), "");
    EXPECT_EQ(read(*w.store, kInstallKey), "");
}

}  // namespace
}  // namespace ch
