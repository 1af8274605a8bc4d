/*
 * Turns command lines into options, and options into what the session does with them. parseOptions
 * gives a value that tests false on a bad command line and puts the reason into the error string.
 * The session test feeds parsed options on to sessionOf, so it depends on the parser accepting
 * each of its flag sets. The locale test stands apart and maps locale codes to languages.
 */
#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/RunMode.h"
#include "app/SystemLocale.h"

namespace ch {
namespace {

TEST(Options, ReadsTheFlags) {
    std::string error;
    const auto o = parseOptions({"--headless", "--frames", "120", "--scene", "1", "--seed", "7",
                                 "--lang", "tr", "--store", "/tmp/s.db"},
                                error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(*o->frames, 120);
    EXPECT_EQ(o->scene, 1);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->language, "tr");
    EXPECT_EQ(o->storePath, "/tmp/s.db");
}

TEST(Options, ReadsTheBotsFlags) {
    std::string error;
    const auto o = parseOptions(
        {"--autoplay", "--runs", "3", "--mistakes", "0.25", "--ads", "wait", "--landings", "20000"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->autoplay);
    EXPECT_EQ(o->runs, 3);
    EXPECT_EQ(o->mistakes, 0.25);
    EXPECT_EQ(o->botAds, "wait");
    EXPECT_EQ(o->landings, 20000);
    // Zero landings is refused, not read as no limit. The options parsed above stay in o for the
    // last check.
    EXPECT_FALSE(parseOptions({"--landings", "0"}, error));
    const auto varied = parseOptions({"--headless", "--autoplay", "--varied-frames"}, error);
    ASSERT_TRUE(varied) << error;
    EXPECT_TRUE(varied->variedFrames);
    // The flag is off unless given: o was parsed without it.
    EXPECT_FALSE(o->variedFrames);
}

TEST(Options, ABadFlagIsOneClearError) {
    // Each error has to contain the text beside its flags. A flag at the end of the line lacks its
    // value, a value of the wrong kind is quoted back, and a flag that needs another names the one
    // it needs: --screenshot alone asks for --frames, and --varied-frames without --headless asks
    // for --headless.
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {{{"--frobnicate"}, "--frobnicate"},
                 {{"--frames"}, "needs a value"},
                 {{"--frames", "ten"}, "ten"},
                 {{"--scene", "9"}, "--scene"},
                 {{"--mistakes", "1.5"}, "--mistakes"},
                 {{"--ads", "maybe"}, "--ads"},
                 {{"--screenshot", "x.png"}, "--frames"},
                 {{"--score-server", "ftp://x"}, "--score-server"},
                 {{"--autoplay", "--varied-frames"}, "--headless"}};
    for (const auto& c : cases) {
        // A fresh string for each case, so that text from the case before cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// A seeded session plays the same games every time: one that nobody plays takes no ticket, whose
// course would be the server's and would come when its reply happened to. A player in a window
// takes them, seeded or not, and so does any session without a seed.
TEST(Session, OnlyASeededSessionWithoutAPlayerGoesWithoutTickets) {
    // The bool is the expected takesTickets. The rows with only a seed, only --autoplay or only
    // --headless show that neither half of the condition is enough by itself.
    const std::vector<std::pair<std::vector<std::string>, bool>> cases{
        {{"--seed", "2", "--autoplay"}, false},
        {{"--seed", "2", "--headless"}, false},
        {{"--seed", "2", "--headless", "--autoplay"}, false},
        {{"--seed", "2", "--scenario", "s.jsonl"}, false},
        {{"--seed", "2"}, true},
        {{"--autoplay"}, true},
        {{"--headless"}, true},
        {{}, true},
    };
    for (const auto& [args, tickets] : cases) {
        std::string error;
        const auto o = parseOptions(args, error);
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(sessionOf(*o).takesTickets(), tickets) << ::testing::PrintToString(args);
    }
}

// The language is told with or without a region and encoding, and in capitals too. The plain "C"
// locale counts as English, while a language that is neither of the two is Other.
TEST(SystemLocale, TellsTurkishAndEnglishApart) {
    EXPECT_EQ(languageFromCode("tr_TR.UTF-8"), SystemLanguage::Turkish);
    EXPECT_EQ(languageFromCode("TR"), SystemLanguage::Turkish);
    EXPECT_EQ(languageFromCode("en_GB.UTF-8"), SystemLanguage::English);
    EXPECT_EQ(languageFromCode("C"), SystemLanguage::English);
    EXPECT_EQ(languageFromCode("fr_FR"), SystemLanguage::Other);
}

}  // namespace
}  // namespace ch
