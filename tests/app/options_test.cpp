#include <gtest/gtest.h>

#include "app/Options.h"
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
    EXPECT_FALSE(parseOptions({"--landings", "0"}, error));
    const auto varied = parseOptions({"--headless", "--autoplay", "--varied-frames"}, error);
    ASSERT_TRUE(varied) << error;
    EXPECT_TRUE(varied->variedFrames);
    EXPECT_FALSE(o->variedFrames);
}

TEST(Options, ABadFlagIsOneClearError) {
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
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(SystemLocale, TellsTurkishAndEnglishApart) {
    EXPECT_EQ(languageFromCode("tr_TR.UTF-8"), SystemLanguage::Turkish);
    EXPECT_EQ(languageFromCode("TR"), SystemLanguage::Turkish);
    EXPECT_EQ(languageFromCode("en_GB.UTF-8"), SystemLanguage::English);
    EXPECT_EQ(languageFromCode("C"), SystemLanguage::English);
    EXPECT_EQ(languageFromCode("fr_FR"), SystemLanguage::Other);
}

}  // namespace
}  // namespace ch
