#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/AutoplayBot.h"
#include "game/progression/StoreKeys.h"
#include "run/RunWorld.h"

namespace ch {
namespace {

struct BotSession {
    test::RunWorld w;
    std::ostringstream out;
    AutoplayBot bot;
    // The bot comes first and sees the game start in the menu.
    explicit BotSession(AutoplayBot::Settings settings) : bot(w.engine(), settings, out) {
        w.world.start(0);
    }
    // One frame as the game loop runs it with the bot on.
    void frame() {
        bot.beforeFrame();
        w.frames(1);
        bot.afterFrame();
    }
    Player* player() {
        SceneObject* ball = w.engine().sceneIndex() == 1 ? w.world.scene().find("Balls") : nullptr;
        return ball != nullptr ? ball->get<Player>() : nullptr;
    }
};

TEST(Autoplay, PlaysARunPastAHundredAndIsPaidWhatTheLosePanelShows) {
    AutoplayBot::Settings settings;
    settings.runs = 1;
    settings.seed = 5;
    BotSession s(settings);
    write(s.w.store(), kCurrentMoney, 12.0f);
    std::string shownCrystals;
    bool paidSeen = false;
    for (int i = 0; i < 40000 && !s.bot.finished(); ++i) {
        s.frame();
        Player* p = s.player();
        if (p == nullptr) {
            continue;
        }
        // Well past a hundred, the bot starts missing, and the run ends.
        if (p->takeScore > 120.0f) {
            s.bot.setMistakes(1.0);
        }
        if (p->losed) {
            shownCrystals = p->loseTakedCrystal->text;
        }
        // The falling ball meets the loss zone's trigger first, then comes to rest and is paid.
        if (read(s.w.store(), kCurrentMoney) != 12.0f && !paidSeen) {
            paidSeen = true;
            EXPECT_TRUE(p->losed || p->infoSchema);
            EXPECT_TRUE(p->rb->isKinematic());
        }
    }
    ASSERT_TRUE(s.bot.finished());
    const AutoplayBot::RunRecord& run = s.bot.runs().front();
    EXPECT_GT(run.score, 100.0f);
    EXPECT_GT(run.landings, 30);
    EXPECT_EQ(shownCrystals, std::to_string(run.crystals));
    EXPECT_EQ(read(s.w.store(), kCurrentMoney), 12.0f + static_cast<float>(run.crystals));
    EXPECT_EQ(read(s.w.store(), kCurrentHighScore), run.score);
    EXPECT_EQ(s.w.engine().sceneIndex(), 0);  // back in the menu
    EXPECT_TRUE(std::regex_match(
        s.out.str(), std::regex("run 1: score [0-9]+, crystals [0-9]+, landings [0-9]+, "
                                "frames [0-9]+\n")))
        << s.out.str();
}

TEST(Autoplay, MistakesEndRunsAndEachRunIsReported) {
    for (auto ads : {AutoplayBot::AdChoice::Skip, AutoplayBot::AdChoice::Wait}) {
        AutoplayBot::Settings settings;
        settings.runs = 2;
        settings.mistakes = 0.3;
        settings.ads = ads;
        BotSession s(settings);
        for (int i = 0; i < 30000 && !s.bot.finished(); ++i) {
            s.frame();
        }
        ASSERT_TRUE(s.bot.finished());
        ASSERT_EQ(s.bot.runs().size(), 2u);
        EXPECT_NE(s.out.str().find("run 2: "), std::string::npos);
        EXPECT_EQ(s.w.engine().sceneIndex(), 0);
    }
}

}  // namespace
}  // namespace ch
