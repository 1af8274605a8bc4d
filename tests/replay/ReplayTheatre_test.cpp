/*
 * Plays a recorded bot run inside an inset laid over a live game and checks that neither disturbs
 * the other. A recording is decoded by botRun and, in the first test, played through
 * ReplayVerifier to learn the ending the theatre must reach. The theatre's callbacks are set while
 * the test still owns it, then it is moved into the engine, and gameFrames tells whether the game
 * beneath stood still or went on. One test watches to the end in the middle of a run; the other
 * leaves early from the menu.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/AutoplayBot.h"
#include "app/ReplayTheatre.h"
#include "app/RunRecorder.h"
#include "engine/Engine.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "replay/ReplayCodec.h"
#include "replay/ReplayVerifier.h"
#include "support/BotSession.h"
#include "support/SharedCatalog.h"

namespace ch {
namespace {

// One finished run of the bot, recorded.
RunReplay botRun(std::uint64_t seed) {
    // A failed decode is reported here but does not stop the test: an empty RunReplay comes back,
    // so callers assert that frames is not empty before going on.
    std::string error;
    const auto file = test::botReplayFile(seed);
    auto replay = ReplayCodec::decode(file, error);
    EXPECT_TRUE(replay) << error;
    return replay ? *replay : RunReplay{};
}

AutoplayBot::Settings missing() {
    AutoplayBot::Settings settings;
    settings.mistakes = 0.3;
    return settings;
}

TEST(ReplayTheatre, PlaysTheRunToItsScoreWhileTheGameBeneathIsHeldWhole) {
    const RunReplay watched = botRun(21);
    ASSERT_FALSE(watched.frames.empty());
    const Verdict expected = ReplayVerifier(test::sharedCatalog()).verify(watched);
    ASSERT_TRUE(expected.ok) << expected.refusal;

    // The game plays a run of its own, and watches the other in the middle of it.
    test::BotSession g(missing(), AdOutcome::Watch, 5, 1);
    auto frame = [&] { g.frame(); };
    for (int i = 0; i < 300; ++i) {
        frame();
    }
    ASSERT_TRUE(g.recorder().recording());
    // Both counts are taken just before the theatre opens and compared after it closes; equal
    // values mean no game frame was run or recorded in between.
    const std::size_t recordedBefore = g.recorder().current()->frames.size();
    const std::int64_t gameFramesBefore = g.engine().gameFrames();

    // The callbacks capture these two by reference, so they are declared before the theatre and
    // outlive its showing.
    std::optional<ReplayPlayer::Ending> ending;
    bool closed = false;
    auto theatre = std::make_unique<ReplayTheatre>(
        test::sharedCatalog(), watched, SystemLanguage::English, g.engine().renderSettings());
    theatre->onEnded = [&](const ReplayPlayer::Ending& e) { ending = e; };
    theatre->onClosed = [&] { closed = true; };
    g.engine().showInset(std::move(theatre));
    int shownFrames = 0;
    // The bound keeps a theatre that never closes from hanging the test; the assertions below then
    // fail instead.
    while (g.engine().insetShown() && shownFrames < 30000) {
        // The bot's fingers under the theatre reach the theatre, not the run.
        frame();
        ++shownFrames;
    }
    ASSERT_TRUE(ending.has_value());
    EXPECT_TRUE(closed);
    EXPECT_EQ(ending->score, expected.ending.score);
    EXPECT_EQ(ending->stateHash, expected.ending.stateHash);
    // Playback may not skip ahead: a recording of 1000 frames has to take at least 999 shown ones.
    EXPECT_GE(static_cast<std::size_t>(shownFrames), watched.frames.size() - 1);
    EXPECT_EQ(g.engine().gameFrames(), gameFramesBefore) << "the game ran beneath the theatre";
    EXPECT_EQ(g.recorder().current()->frames.size(), recordedBefore)
        << "the theatre's frames went into the game's replay";

    // The game's own run goes on, and its replay still plays to what the game computed.
    for (int i = 0; i < 20000 && g.runs.empty(); ++i) {
        frame();
    }
    ASSERT_FALSE(g.runs.empty());
    // This run was interrupted by the theatre, so an input or frame leaking into its recording
    // would make the replayed state differ from the one the game computed.
    const Verdict own = ReplayVerifier(test::sharedCatalog()).verify(g.runs.front().replay);
    ASSERT_TRUE(own.ok) << own.refusal;
    EXPECT_EQ(own.ending.stateHash, g.runs.front().stateHash);
}

TEST(ReplayTheatre, TheBackKeyAndTheBackControlLeaveIt) {
    const RunReplay watched = botRun(22);
    ASSERT_FALSE(watched.frames.empty());
    for (const bool key : {true, false}) {
        // The menu, nobody playing.
        AutoplayBot::Settings idle;
        idle.runs = 0;
        test::BotSession g(idle, AdOutcome::Watch, 1, 0);
        g.engine().frame(1.0f / 60.0f);
        auto theatre = std::make_unique<ReplayTheatre>(
            test::sharedCatalog(), watched, SystemLanguage::English, g.engine().renderSettings());
        bool ended = false;
        theatre->onEnded = [&](const ReplayPlayer::Ending&) { ended = true; };
        g.engine().showInset(std::move(theatre));
        // Thirty frames at 1/60 are half a second of playback, which has to stay short of the
        // run's end for the check on ended to mean anything.
        for (int i = 0; i < 30; ++i) {
            g.engine().frame(1.0f / 60.0f);
        }
        ASSERT_TRUE(g.engine().insetShown());
        if (key) {
            g.engine().back();
        } else {
            const Vec2 at = ReplayTheatre::kBackCenter;
            // The press and the release are given to separate frames; the release is taken up by
            // the frame after the branch, which the back key shares.
            g.engine().pushPointer({PointerEvent::Kind::Down, 0, at});
            g.engine().frame(1.0f / 60.0f);
            g.engine().pushPointer({PointerEvent::Kind::Up, 0, at});
        }
        g.engine().frame(1.0f / 60.0f);
        EXPECT_FALSE(g.engine().insetShown()) << (key ? "the back key" : "the control");
        EXPECT_FALSE(ended) << "left before the run's end";
        // The menu beneath goes on.
        const std::int64_t before = g.engine().gameFrames();
        g.engine().frame(1.0f / 60.0f);
        EXPECT_EQ(g.engine().gameFrames(), before + 1);
    }
}

}  // namespace
}  // namespace ch
