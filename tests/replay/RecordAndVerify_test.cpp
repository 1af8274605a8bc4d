/*
 * A bot plays sessions of two runs, and the recording of a run is then simulated again by
 * ReplayVerifier, whose Verdict must match the score, the loss and the state hash that the live
 * game reached. BotSession drives the engine frame by frame, asking a callback for the frame's
 * seconds; the callbacks also serve as hooks that look at the engine or press things in mid-run.
 * Finished runs gather in the session's list, and fileOf turns a replay into the bytes that the
 * verifier reads. The last test goes the other way: it edits an honest recording and expects a
 * refusal for the right reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <utility>

#include "app/AutoplayBot.h"
#include "app/RecordedAds.h"
#include "app/RunRecorder.h"
#include "bridge/GlmBridge.h"
#include "engine/Engine.h"
#include "engine/ads/LocalAdService.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "engine/ui/PauseScreen.h"
#include "game/SceneNames.h"
#include "game/progression/StoreKeys.h"
#include "platform/Button.h"
#include "platform/SceneObject.h"
#include "platform/protocol/Base64Url.h"
#include "replay/ReplayCodec.h"
#include "replay/ReplayVerifier.h"
#include "replay/SimulationStamp.h"
#include "support/BotSession.h"
#include "support/SharedCatalog.h"

namespace ch {
namespace {

// Two runs, because several tests look at what the first run leaves to the second: the kept best
// replay, or a ticket already used up.
AutoplayBot::Settings twoShortRuns(AutoplayBot::AdChoice ads) {
    AutoplayBot::Settings settings;
    settings.runs = 2;
    settings.mistakes = 0.25;
    settings.ads = ads;
    return settings;
}

// An encoding failure shows as an empty file with a message. The check is an EXPECT because ASSERT
// needs a function returning void, so the caller goes on with the empty file and fails at its own
// check too.
std::vector<std::uint8_t> fileOf(const RunReplay& replay) {
    std::string error;
    auto file = ReplayCodec::encode(replay, error);
    EXPECT_FALSE(file.empty()) << error;
    return file;
}

// For each case both runs go through the encoded file, not the replay in memory, so the codec's
// exactness is tested along with the simulation's.
TEST(RecordAndVerify, EveryRunOfTheBotVerifiesToItsScoreAndHash) {
    // Steady frames with the second chance watched; random frames with the offer skipped.
    struct Case {
        const char* what;
        AutoplayBot::AdChoice bot;
        AdOutcome ads;
        bool randomFrames;
    };
    const Case cases[] = {
        {"steady frames, a video watched", AutoplayBot::AdChoice::Watch, AdOutcome::Watch, false},
        {"random frames, a video closed", AutoplayBot::AdChoice::Watch, AdOutcome::Close, true},
        {"random frames, the offer skipped", AutoplayBot::AdChoice::Skip, AdOutcome::Watch, true},
    };
    const ReplayVerifier verifier(test::sharedCatalog());
    for (const Case& c : cases) {
        test::BotSession s(twoShortRuns(c.bot), c.ads, 7);
        // Made anew with a fixed seed for each case, so that a failing case meets the same frame
        // times when run again with the same standard library.
        std::mt19937 dice(11);
        // From about 4.2 ms to 66.7 ms. Both ends must stay within what the verifier accepts: the
        // last test shows frames of 1 ms and of 0.2 s refused.
        std::uniform_real_distribution<float> spread(1.0f / 240.0f, 1.0f / 15.0f);
        s.play([&] { return c.randomFrames ? spread(dice) : 1.0f / 60.0f; });
        // The loop below indexes by run. A failed ASSERT leaves the whole test, so the cases after
        // it are not played either.
        ASSERT_EQ(s.runs.size(), 2u) << c.what;
        for (std::size_t i = 0; i < s.runs.size(); ++i) {
            const test::BotSession::Run& run = s.runs[i];
            EXPECT_EQ(run.outcome.score, s.bot().runs()[i].score) << c.what;
            EXPECT_TRUE(run.outcome.lost) << c.what;
            EXPECT_EQ(run.replay.stamp, simulationStamp());
            const Verdict v = verifier.verify(fileOf(run.replay));
            ASSERT_TRUE(v.ok) << c.what << ": " << v.refusal;
            // Score and hash are compared for equality, with no tolerance: a simulation that
            // drifts by one bit fails here.
            EXPECT_EQ(v.ending.score, run.outcome.score) << c.what << ", run " << i + 1;
            EXPECT_TRUE(v.ending.lost) << c.what;
            EXPECT_EQ(v.ending.stateHash, run.stateHash) << c.what << ", run " << i + 1;
            EXPECT_EQ(v.ending.frames, run.replay.frames.size());
            // No ticket was handed out, so the replay starts from the session's generator state
            // and not from a seed.
            EXPECT_EQ(v.course, ReplayStart::Course::GeneratorState);
        }
    }
}

TEST(RecordAndVerify, TheBestRunsReplayIsKeptBesideTheBestScore) {
    test::BotSession s(twoShortRuns(AutoplayBot::AdChoice::Skip), AdOutcome::Watch, 9);
    s.play([] { return 1.0f / 60.0f; });
    const std::string kept = read(s.engine().store(), kBestRunReplay);
    // The store holds text, so the file is kept as Base64Url. The decoder is given the replay file
    // limit as the most bytes it may return.
    const auto file = protocol::Base64Url::decode(kept, ReplayLimits{}.fileBytes);
    ASSERT_TRUE(file) << kept.size();
    const Verdict v = ReplayVerifier(test::sharedCatalog()).verify(*file);
    ASSERT_TRUE(v.ok) << v.refusal;
    // Either run may be the best one, so the verified score is held against the stored high score
    // and not against a run picked by number.
    EXPECT_EQ(v.ending.score, read(s.engine().store(), kCurrentHighScore));
    // Not a replay inside a replay: the next run's start leaves it out.
    ASSERT_EQ(s.runs.size(), 2u);
    for (const Store::Entry& e : s.runs[1].replay.start.store) {
        EXPECT_NE(e.key, kBestRunReplay.name);
    }
}

// The recording is taken while the run is still being recorded, so the file ends earlier than the
// finished run's, yet must verify by itself.
TEST(RecordAndVerify, ARunTakenAtItsLossVerifiesToTheScorePostedThen) {
    test::BotSession s(twoShortRuns(AutoplayBot::AdChoice::Skip), AdOutcome::Watch, 3);
    std::vector<std::uint8_t> atLoss;
    float scoreAtLoss = -1.0f;
    s.play([&] {
        // The first frame in which the run is lost: what a post sent then carries.
        if (atLoss.empty() && s.recorder().recording()) {
            // The emptiness test above lets just the first lost frame through; without it later
            // frames would replace the file and the score taken with it.
            const RunOutcome now = RunOutcome::of(s.engine());
            if (now.lost) {
                std::string error;
                atLoss = s.recorder().currentFile(error);
                scoreAtLoss = now.score;
            }
        }
        return 1.0f / 60.0f;
    });
    ASSERT_FALSE(atLoss.empty());
    const Verdict v = ReplayVerifier(test::sharedCatalog()).verify(atLoss);
    ASSERT_TRUE(v.ok) << v.refusal;
    EXPECT_EQ(v.ending.score, scoreAtLoss);
    EXPECT_TRUE(v.ending.lost);
    // With the second chance skipped, the score at the loss is also the final one, so the early
    // file and the finished run agree.
    EXPECT_EQ(v.ending.score, s.runs.front().outcome.score);
}

// The course as the run scene laid it: every platform's place and turn.
std::vector<Vec3> courseOf(Engine& engine) {
    // Two entries per platform, the position and then the Euler angles in radians, in the scene's
    // object order. Comparing two courses therefore compares that order too.
    std::vector<Vec3> course;
    for (const SceneObject* o : engine.scene().objects()) {
        if (o->compareTag("ground")) {
            course.push_back(o->position());
            course.push_back(fromGlm(glm::eulerAngles(toGlm(o->rotation()))));
        }
    }
    return course;
}

TEST(RecordAndVerify, ATicketsSeedLaysTheCourseAndIsWhatTheReplayStartsFrom) {
    // The course of the first run of a session, with or without a ticket's seed.
    auto firstCourse = [](std::optional<std::uint64_t> ticket, std::uint64_t sessionSeed) {
        test::BotSession s(twoShortRuns(AutoplayBot::AdChoice::Skip), AdOutcome::Watch,
                           sessionSeed);
        s.recorder().nextTicket = [ticket]() mutable -> std::optional<protocol::RunTicket> {
            if (!ticket) {
                return std::nullopt;
            }
            protocol::RunTicket t;
            // The exchange empties the captured ticket, so the first call hands out seed 99 and
            // the next one nothing. This is why the lambda must be mutable.
            t.seed = *std::exchange(ticket, std::nullopt);
            return t;
        };
        std::vector<Vec3> course;
        s.play([&] {
            // Taken once, in the first frame where the run scene has platforms. While the course
            // is still empty the next frame tries again.
            if (course.empty() && s.engine().sceneIndex() == 1) {
                course = courseOf(s.engine());
            }
            return 1.0f / 60.0f;
        });
        EXPECT_EQ(s.runs.size(), 2u);
        return std::make_pair(course, s.runs);
    };
    // Sessions 1 and 2 must agree when both hold ticket 99 and differ when neither holds one. The
    // second comparison shows that the session seed does matter when no ticket overrides it.
    const auto [ticketed, runs] = firstCourse(99, 1);
    EXPECT_EQ(firstCourse(99, 2).first, ticketed) << "the ticket's course, whatever the session";
    EXPECT_NE(firstCourse(std::nullopt, 1).first, firstCourse(std::nullopt, 2).first)
        << "without a ticket the session's generator lays it";
    // Two empty courses would also compare equal above, so the match means something only if
    // platforms were found.
    ASSERT_FALSE(ticketed.empty());

    EXPECT_EQ(runs[0].replay.start.course, ReplayStart::Course::Seed);
    EXPECT_EQ(runs[0].replay.start.seed, 99u);
    const Verdict v = ReplayVerifier(test::sharedCatalog()).verify(fileOf(runs[0].replay));
    ASSERT_TRUE(v.ok) << v.refusal;
    EXPECT_EQ(v.seed, 99u);
    EXPECT_EQ(v.ending.stateHash, runs[0].stateHash);
    // A ticket is one run's: the next one goes on from the session's generator.
    EXPECT_EQ(runs[1].replay.start.course, ReplayStart::Course::GeneratorState);
}

TEST(RecordAndVerify, ARunPausedOverItsSettingsVerifiesToItsHash) {
    // A second into the first run the pause button is pressed, and on the pause screen the
    // language, the vibration and the sound are changed before the run goes on: the replay holds
    // the presses and makes the same changes at the same frames.
    test::BotSession s(twoShortRuns(AutoplayBot::AdChoice::Skip), AdOutcome::Watch, 13);
    Engine& engine = s.engine();
    // SETTINGS first (where the run's screen places it), then the rows, BACK and RESUME.
    const std::vector<Vec2> taps = {Vec2(0.0f),
                                    PauseScreen::settingRowCenter(0),
                                    PauseScreen::settingRowCenter(1),
                                    PauseScreen::settingRowCenter(2),
                                    PauseScreen::kSettingsBackCenter,
                                    PauseScreen::kResumeCenter};
    int runFrames = 0;
    std::size_t tapped = 0;
    s.play([&] {
        // Counts frames in the run scene until the first run is finished, so that the second run
        // is not paused.
        if (engine.sceneIndex() == 1 && s.runs.empty()) {
            ++runFrames;
        }
        // Sixty frames of 1/60 s make the one second. The test is for equality so that the button
        // is pressed at that count and not again as the count goes on.
        if (runFrames == 60) {
            engine.ui().press(*engine.scene().find(names::kPause)->get<Button>());
        } else if (engine.pauseScreen().state() == PauseScreen::State::Paused &&
                   tapped < taps.size()) {
            // The first entry of the list is a placeholder: the place of SETTINGS is asked of the
            // pause screen when it is needed.
            const Vec2 at = tapped == 0 ? engine.pauseScreen().settingsCenter() : taps[tapped];
            // Down and up come in the same frame, one tap a frame, so each screen can react before
            // the next tap is sent.
            engine.pushPointer({PointerEvent::Kind::Down, 5, at});
            engine.pushPointer({PointerEvent::Kind::Up, 5, at});
            ++tapped;
        }
        return 1.0f / 60.0f;
    });
    // If the pause had not opened, or had closed too early, some taps would be left over and the
    // replay would prove little.
    EXPECT_EQ(tapped, taps.size());
    EXPECT_EQ(read(engine.store(), kLanguage), "tr");
    EXPECT_EQ(read(engine.store(), kVibrationOff), 1);
    ASSERT_EQ(s.runs.size(), 2u);
    const Verdict v = ReplayVerifier(test::sharedCatalog()).verify(fileOf(s.runs[0].replay));
    ASSERT_TRUE(v.ok) << v.refusal;
    EXPECT_EQ(v.ending.score, s.runs[0].outcome.score);
    EXPECT_EQ(v.ending.stateHash, s.runs[0].stateHash);
}

TEST(RecordAndVerify, RefusesReplaysNoRealRunGives) {
    test::BotSession s(twoShortRuns(AutoplayBot::AdChoice::Watch), AdOutcome::Watch, 5);
    s.play([] { return 1.0f / 60.0f; });
    ASSERT_FALSE(s.runs.empty());
    // The untouched source of every forgery; each case edits its own copy, so the cases cannot
    // affect one another.
    const RunReplay& honest = s.runs.front().replay;
    const ReplayVerifier verifier(test::sharedCatalog());
    struct Case {
        const char* what;
        void (*forge)(RunReplay&);
        const char* refusal;
    };
    const Case cases[] = {
        {"another build's stamp", [](RunReplay& r) { r.stamp[0] ^= 1; }, "another build"},
        {"frames faster than any display",
         [](RunReplay& r) {
             for (ReplayFrame& f : r.frames) {
                 f.seconds = 1.0f / 1000.0f;
             }
         },
         "frame seconds"},
        {"a frame slower than a tenth of a second",
         [](RunReplay& r) { r.frames[5].seconds = 0.2f; }, "frame seconds"},
        {"an upgrade level the shop never sells",
         [](RunReplay& r) {
             r.start.store.push_back({"Currentx2Speed", std::int32_t{9}});
         },
         "Currentx2Speed"},
        {"a reward no video paid",
         [](RunReplay& r) {
             // Outcomes lie in one flat list and frames hold just counts. The entry and the count
             // are raised together so that the sums still agree and the refusal comes from the
             // reward itself.
             r.outcomes.insert(r.outcomes.begin(), {0, ReplayOutcome::AdEvent::UserEarnedReward});
             ++r.frames[1].outcomes;
         },
         "does not fit"},
        {"a press of a button the run lacks",
         [](RunReplay& r) {
             // Inserted at the front and counted in frame 0, so it becomes the first input of the
             // run while the counts still add up.
             ReplayInput press;
             press.kind = ReplayInput::Kind::Press;
             press.name = "freeCrystals";
             r.inputs.insert(r.inputs.begin(), press);
             ++r.frames[0].inputs;
         },
         "does not fit"},
    };
    for (const Case& c : cases) {
        RunReplay forged = honest;
        c.forge(forged);
        // The codec refuses stores whose keys are out of order. Sorting after the forgery keeps an
        // added key from being refused for its place instead of its value.
        std::sort(forged.start.store.begin(), forged.start.store.end(),
                  [](const auto& a, const auto& b) { return a.key < b.key; });
        const Verdict v = verifier.verify(forged);
        EXPECT_FALSE(v.ok) << c.what;
        // The reason is checked as well as the refusal, since a forgery turned away for some other
        // fault would leave its own rule untested.
        EXPECT_NE(v.refusal.find(c.refusal), std::string::npos) << c.what << ": " << v.refusal;
    }
}

}  // namespace
}  // namespace ch
