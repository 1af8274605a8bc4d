#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "app/AutoplayBot.h"
#include "game/SceneNames.h"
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
        SceneObject* ball =
            w.engine().sceneIndex() == 1 ? w.world.scene().find(names::kBall) : nullptr;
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
        if (p->losed()) {
            shownCrystals = p->parts().loseTakedCrystal->text;
        }
        // The falling ball meets the loss zone's trigger first, then comes to rest and is paid.
        if (read(s.w.store(), kCurrentMoney) != 12.0f && !paidSeen) {
            paidSeen = true;
            EXPECT_TRUE(p->losed() || p->infoSchema());
            EXPECT_TRUE(p->rb()->isKinematic());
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

// A bot that never misses plays on and on: double jumps and jetpack flights step over the
// thresholds of the course extension, and the course keeps growing ahead of the ball all the
// same; the platforms alive at once stay few. Besides the tokens the course lays, the test
// hands the ball one of each kind in turn, so every power-up is met many times.
TEST(Autoplay, APerfectRunWithPowerUpsNeverRunsOutOfCourse) {
    constexpr long kLandings = 3000;
    constexpr long kTokenEvery = 150;  // landings
    AutoplayBot::Settings settings;
    settings.runs = 1;
    settings.landingLimit = kLandings;
    settings.seed = 4;
    BotSession s(settings);
    write(s.w.store(), kCurrentJetpack, 8);
    write(s.w.store(), kCurrentDoubleJump, 8);

    int jetpacks = 0, doubleJumps = 0, x2Speeds = 0;
    bool flying = false, jumping = false, doubling = false;
    long nextToken = kTokenEvery;
    int handed = 0;
    std::size_t mostLive = 0;
    float courseAhead = 1e9f;
    for (long i = 0; i < 40 * kLandings && !s.bot.finished(); ++i) {
        s.frame();
        Player* p = s.player();
        if (p == nullptr) {
            continue;
        }
        ASSERT_FALSE(p->runLost()) << "lost after " << s.bot.totalLandings() << " landings";
        CreatePlatform& course = s.w.generator();
        const float marker = p->parts().hedef->position().z;
        // Every threshold the marker has passed (at 255, 755, ...) has extended the course, but
        // the one a jetpack flight passes, which the landing after the flight extends.
        const int extensions = (course.mesafe - 510) / 505;
        const int passed = marker < 255.0f ? 0 : 1 + static_cast<int>((marker - 255.0f) / 500.0f);
        ASSERT_GE(extensions + 1, passed) << "at z " << marker;
        // So the course never runs out under the ball: even right after a jetpack flight that
        // started just short of a threshold, some 50 units of it lie ahead.
        courseAhead = std::min(courseAhead, static_cast<float>(course.mesafe) - marker);
        // Each extension lays 101 platforms 5 apart for 500 of threshold, so one more lies
        // ahead after each; the passed ones leave a few platforms behind the ball.
        const std::size_t live = static_cast<std::size_t>(s.w.platforms());
        mostLive = std::max(mostLive, live);
        EXPECT_LE(live, 160u + static_cast<std::size_t>(extensions)) << "at z " << marker;

        const bool nowFlying = p->jetpackFlightEnd().has_value();
        jetpacks += nowFlying && !flying;
        flying = nowFlying;
        const bool nowJumping = p->mesafeArtis == 10;
        doubleJumps += nowJumping && !jumping;
        jumping = nowJumping;
        const bool nowDoubling = p->parts().x2speedIcon->activeSelf();
        x2Speeds += nowDoubling && !doubling;
        doubling = nowDoubling;

        if (s.bot.totalLandings() >= nextToken && !nowFlying) {
            nextToken += kTokenEvery;
            const ObjectTemplate* kinds[] = {course.doublejumpP, course.jetpackP, course.x2speedP};
            s.w.world.scene().instantiate(*kinds[handed++ % 3], p->object().position(),
                                          Quat(1, 0, 0, 0));
        }
    }
    ASSERT_TRUE(s.bot.finished());
    EXPECT_EQ(s.bot.totalLandings(), kLandings);
    EXPECT_TRUE(s.bot.runs().empty());  // the one run is still going
    EXPECT_GE(jetpacks, 5);
    EXPECT_GE(doubleJumps, 5);
    EXPECT_GE(x2Speeds, 5);
    EXPECT_GT(s.w.generator().mesafe, 15000);
    EXPECT_GT(courseAhead, 40.0f);
    EXPECT_EQ(s.bot.mostLivePlatforms(), mostLive);
}

}  // namespace
}  // namespace ch
