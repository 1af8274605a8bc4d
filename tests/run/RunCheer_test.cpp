/*
 * Checks the praise, the landing flash and the best-score line of a run, and that objects which
 * only show stay out of the state hash. The tests go from plain text lookups, through landings
 * handed directly to the Player in a RunWorld, to a whole bot run sampled as it plays. The last
 * one uses a small scene of its own and compares stateHash around edits to its objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "game/run/Player.h"
#include "game/run/RunCheer.h"
#include "platform/Label.h"
#include "platform/PanelGroup.h"
#include "platform/SceneObject.h"
#include "replay/StateHash.h"
#include "run/RunWorld.h"
#include "support/BotSession.h"
#include "support/TestWorld.h"

namespace ch {
namespace {

// Praise falls on exact counts, not on ranges: 10 is praised while 9 and 11 give an empty string.
// The step of 25 does not carry on past 100, so 125 is silent and 150 is praised again.
TEST(RunCheer, PraisesRunsOfLandingsInBothLanguages) {
    const struct {
        int streak;
        const char* english;
        const char* turkish;
    } cases[] = {
        {9, "", ""},
        {10, "NICE!", "GÜZEL!"},
        {11, "", ""},
        {25, "GREAT!", "HARİKA!"},
        {50, "AMAZING!", "MUHTEŞEM!"},
        {75, "INCREDIBLE!", "İNANILMAZ!"},
        {100, "UNSTOPPABLE!", "DURDURULAMAZ!"},
        {125, "", ""},
        {150, "UNSTOPPABLE!", "DURDURULAMAZ!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.streak);
        EXPECT_EQ(RunCheer::praiseFor(c.streak, SystemLanguage::English), c.english);
        EXPECT_EQ(RunCheer::praiseFor(c.streak, SystemLanguage::Turkish), c.turkish);
        // A language that is neither English nor Turkish gets the English words.
        EXPECT_EQ(RunCheer::praiseFor(c.streak, SystemLanguage::Other), c.english);
    }
    EXPECT_EQ(RunCheer::inARow(25, SystemLanguage::English), "25 IN A ROW");
    EXPECT_EQ(RunCheer::inARow(25, SystemLanguage::Turkish), "ÜST ÜSTE 25");
    EXPECT_EQ(RunCheer::newBestText(SystemLanguage::Turkish), "YENİ REKOR!");
}

TEST(RunCheer, ALandingFlashesRoundItsPlatformAndTenInARowArePraised) {
    test::RunWorld w;
    w.start();
    w.beginRun();
    w.frames(30);
    RunCheer& cheer = *w.object("RunCheer").get<RunCheer>();
    SceneObject& flash = w.object("landingFlash");
    auto praise = [&] { return w.object("praise").get<PanelGroup>()->opacity(); };
    EXPECT_FALSE(flash.activeSelf());
    // platformAt compares z exactly and returns null when nothing stands there, hence the
    // assertion before the pointer is used.
    SceneObject* platform = w.platformAt(5.0f);
    ASSERT_NE(platform, nullptr);
    for (int i = 1; i <= 10; ++i) {
        // The landing is made by calling the collision handler, without waiting for the ball to
        // fall. The same platform serves all ten times, since the streak counts landings and not
        // different platforms.
        w.player().onCollisionEnter(*platform);
        w.frames(1);
        EXPECT_EQ(cheer.streak(), i);
        ASSERT_TRUE(flash.activeSelf());
        // Posed on the platform under the ball.
        EXPECT_NEAR(flash.position().z, platform->position().z, 1e-4f);
        // Landings 1 to 9 must leave the praise fully transparent, and the tenth must show it
        // within the one frame run after it.
        EXPECT_EQ(praise() > 0.0f, i == 10) << i;
    }
    EXPECT_EQ(w.object("praiseWord").get<Label>()->text, "NICE!");
    EXPECT_EQ(w.object("praiseCount").get<Label>()->text, "10 IN A ROW");
    // The flash is gone within half a second; the praise stands its time and fades.
    w.frames(30);
    EXPECT_FALSE(flash.activeSelf());
    EXPECT_EQ(praise(), 1.0f);
    // The praise is still at full opacity 30 frames after the tenth landing and has to be at
    // exactly zero by frame 100.
    w.frames(70);
    EXPECT_EQ(praise(), 0.0f);
}

TEST(RunCheer, TheBestLineStandsAheadAndIsPassedWhereTheScorePassesTheBest) {
    AutoplayBot::Settings settings;
    settings.runs = 1;
    settings.mistakes = 0.01;
    test::BotSession s(settings, AdOutcome::Watch, 4);
    Engine& engine = s.engine();
    constexpr float kBest = 30.0f;
    // The best is stored before play begins, so that the run has a score to beat.
    write(engine.store(), kCurrentHighScore, kBest);
    int ahead = 0;
    std::optional<float> passedAt;
    float lineAtPass = 0.0f;
    float bannerAtPass = 0.0f;
    s.play([&] {
        SceneObject* cheerObject = engine.scene().find("RunCheer");
        // The lookup gives null while the scene has no such object. Once passedAt is set nothing
        // more is sampled, so the values kept belong to the first frame on which the best counts
        // as passed.
        if (cheerObject != nullptr && !passedAt) {
            const RunCheer& cheer = *cheerObject->get<RunCheer>();
            const Player& player = *engine.scene().find(names::kBall)->get<Player>();
            const float ballZ = player.object().position().z;
            if (cheer.bestPassed()) {
                // Strictly greater: a score equal to the stored best has not passed it.
                EXPECT_GT(player.takeScore, kBest);
                passedAt = ballZ;
                lineAtPass = cheer.bestLineZ();
                bannerAtPass = engine.scene().find("newBestBanner")->get<PanelGroup>()->opacity();
            } else if (cheer.bestLineShown()) {
                // Never behind the ball before the best is beaten.
                EXPECT_GE(cheer.bestLineZ(), ballZ);
                // Only frames with the line strictly ahead are counted; a line level with the ball
                // is allowed above but adds nothing.
                ahead += cheer.bestLineZ() > ballZ ? 1 : 0;
            }
        }
        return 1.0f / 60.0f;
    });
    ASSERT_TRUE(passedAt) << "the bot's run did not beat " << kBest;
    // Shown ahead of the ball for a good while, it is passed where the best is beaten.
    EXPECT_GT(ahead, 60);
    // Together these two bounds put the line less than one unit behind the ball, or level with it.
    // With the ball at 80.4 on the passing frame, a line at 80.0 is accepted and one at 79.0 is
    // not.
    EXPECT_LE(lineAtPass, *passedAt);
    EXPECT_GT(lineAtPass, *passedAt - 1.0f);
    EXPECT_EQ(bannerAtPass, 1.0f);
}

TEST(StateHash, LeavesOutWhatOnlyShowsAndEverythingUnderIt) {
    SceneObject* shown = nullptr;
    SceneObject* part = nullptr;
    SceneObject* thing = nullptr;
    test::TestWorld world([&](int, Scene& scene) {
        thing = &scene.create("thing");
        shown = &scene.create("praise");
        shown->setShowOnly(true);
        // Only the parent is marked as show-only; the part is never marked itself and has to take
        // it from the object it hangs under.
        part = &scene.create("praisePart", shown);
    });
    world.start();
    world.frames(1);
    // No frame runs between this hash and the later ones, so a difference can come only from the
    // edits made here.
    const std::uint64_t before = stateHash(world.engine());
    shown->setPosition({1.0f, 2.0f, 3.0f});
    part->setActive(false);
    part->setLocalPosition({4.0f, 0.0f, 0.0f});
    EXPECT_EQ(stateHash(world.engine()), before);
    EXPECT_TRUE(part->showOnly());
    // The counter-check: without it, a hash that ignored every object would pass the equality
    // above.
    thing->setPosition({0.0f, 0.0f, 1.0f});
    EXPECT_NE(stateHash(world.engine()), before);
}

}  // namespace
}  // namespace ch
