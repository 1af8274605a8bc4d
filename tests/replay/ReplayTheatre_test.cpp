#include <gtest/gtest.h>

#include <sstream>

#include "app/AutoplayBot.h"
#include "app/ReplayTheatre.h"
#include "app/RunRecorder.h"
#include "engine/Engine.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "replay/ReplayVerifier.h"
#include "support/SharedCatalog.h"

namespace ch {
namespace {

// A headless game with the recorder on; the bot plays when asked.
struct Game {
    EngineLog log;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<RunRecorder> recorder;
    std::vector<RunReplay> finished;
    std::vector<std::uint64_t> hashes;

    explicit Game(std::uint64_t seed) {
        EngineServices services;
        services.store = std::make_unique<MemoryStore>();
        services.http = std::make_unique<OfflineHttpClient>();
        EngineOptions options;
        options.seed = seed;
        const SceneCatalog& catalog = test::sharedCatalog();
        engine = std::make_unique<Engine>(
            std::move(services), [&catalog](int i, Scene& s) { catalog.build(i, s); }, log,
            options);
        recorder = std::make_unique<RunRecorder>(*engine, nullptr);
        recorder->onRunFinished = [this](const RunRecorder::Finished& f) {
            finished.push_back(f.replay);
            hashes.push_back(f.stateHash);
        };
    }
};

// One finished run of the bot, recorded.
RunReplay botRun(std::uint64_t seed) {
    Game g(seed);
    std::ostringstream out;
    AutoplayBot::Settings settings;
    settings.mistakes = 0.3;
    settings.seed = seed;
    AutoplayBot bot(*g.engine, settings, out);
    g.engine->startScene(1);
    for (int i = 0; i < 20000 && g.finished.empty(); ++i) {
        bot.beforeFrame();
        g.engine->frame(1.0f / 60.0f);
        bot.afterFrame();
    }
    EXPECT_FALSE(g.finished.empty());
    return g.finished.empty() ? RunReplay{} : g.finished.front();
}

TEST(ReplayTheatre, PlaysTheRunToItsScoreWhileTheGameBeneathIsHeldWhole) {
    const RunReplay watched = botRun(21);
    ASSERT_FALSE(watched.frames.empty());
    const Verdict expected = ReplayVerifier(test::sharedCatalog()).verify(watched);
    ASSERT_TRUE(expected.ok) << expected.refusal;

    // The game plays a run of its own, and watches the other in the middle of it.
    Game g(5);
    std::ostringstream out;
    AutoplayBot::Settings settings;
    settings.mistakes = 0.3;
    settings.seed = 5;
    AutoplayBot bot(*g.engine, settings, out);
    g.engine->startScene(1);
    auto frame = [&] {
        bot.beforeFrame();
        g.engine->frame(1.0f / 60.0f);
        bot.afterFrame();
    };
    for (int i = 0; i < 300; ++i) {
        frame();
    }
    ASSERT_TRUE(g.recorder->recording());
    const std::size_t recordedBefore = g.recorder->current()->frames.size();
    const std::int64_t gameFramesBefore = g.engine->gameFrames();

    std::optional<ReplayPlayer::Ending> ending;
    bool closed = false;
    auto theatre = std::make_unique<ReplayTheatre>(
        test::sharedCatalog(), watched, SystemLanguage::English, g.engine->renderSettings());
    theatre->onEnded = [&](const ReplayPlayer::Ending& e) { ending = e; };
    theatre->onClosed = [&] { closed = true; };
    g.engine->showInset(std::move(theatre));
    int shownFrames = 0;
    while (g.engine->insetShown() && shownFrames < 30000) {
        // The bot's fingers under the theatre reach the theatre, not the run.
        frame();
        ++shownFrames;
    }
    ASSERT_TRUE(ending.has_value());
    EXPECT_TRUE(closed);
    EXPECT_EQ(ending->score, expected.ending.score);
    EXPECT_EQ(ending->stateHash, expected.ending.stateHash);
    EXPECT_GE(static_cast<std::size_t>(shownFrames), watched.frames.size() - 1);
    EXPECT_EQ(g.engine->gameFrames(), gameFramesBefore) << "the game ran beneath the theatre";
    EXPECT_EQ(g.recorder->current()->frames.size(), recordedBefore)
        << "the theatre's frames went into the game's replay";

    // The game's own run goes on, and its replay still plays to what the game computed.
    for (int i = 0; i < 20000 && g.finished.empty(); ++i) {
        frame();
    }
    ASSERT_FALSE(g.finished.empty());
    const Verdict own = ReplayVerifier(test::sharedCatalog()).verify(g.finished.front());
    ASSERT_TRUE(own.ok) << own.refusal;
    EXPECT_EQ(own.ending.stateHash, g.hashes.front());
}

TEST(ReplayTheatre, TheBackKeyAndTheBackControlLeaveIt) {
    const RunReplay watched = botRun(22);
    ASSERT_FALSE(watched.frames.empty());
    for (const bool key : {true, false}) {
        Game g(1);
        g.engine->startScene(0);
        g.engine->frame(1.0f / 60.0f);
        auto theatre = std::make_unique<ReplayTheatre>(
            test::sharedCatalog(), watched, SystemLanguage::English, g.engine->renderSettings());
        bool ended = false;
        theatre->onEnded = [&](const ReplayPlayer::Ending&) { ended = true; };
        g.engine->showInset(std::move(theatre));
        for (int i = 0; i < 30; ++i) {
            g.engine->frame(1.0f / 60.0f);
        }
        ASSERT_TRUE(g.engine->insetShown());
        if (key) {
            g.engine->back();
        } else {
            const Vec2 at = ReplayTheatre::kBackCenter;
            g.engine->pushPointer({PointerEvent::Kind::Down, 0, at});
            g.engine->frame(1.0f / 60.0f);
            g.engine->pushPointer({PointerEvent::Kind::Up, 0, at});
        }
        g.engine->frame(1.0f / 60.0f);
        EXPECT_FALSE(g.engine->insetShown()) << (key ? "the back key" : "the control");
        EXPECT_FALSE(ended) << "left before the run's end";
        // The menu beneath goes on.
        const std::int64_t before = g.engine->gameFrames();
        g.engine->frame(1.0f / 60.0f);
        EXPECT_EQ(g.engine->gameFrames(), before + 1);
    }
}

}  // namespace
}  // namespace ch
