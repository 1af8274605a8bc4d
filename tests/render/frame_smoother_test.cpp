// What the window hands the engine: steady seconds while the frames keep a pace, the clock's
// wobble given back within a band, stalls as they came; positions on the replay's grid.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "engine/window/FrameSmoother.h"
#include "engine/window/PointerMapper.h"

namespace ch {
namespace {

TEST(FrameSmoother, HandsOneValueWhileTheFramesKeepAPaceAndKeepsToTheClock) {
    struct Case {
        const char* what;
        double period;  // real seconds of the display's frame
        double wobble;  // the clock's spread around it, either way
    };
    const Case cases[] = {
        {"60 Hz", 1.0 / 60.0, 0.0005},
        {"59.94 Hz", 1.0 / 59.94, 0.0005},
        {"144 Hz", 1.0 / 144.0, 0.0003},
        {"a slow machine's 23 frames a second", 1.0 / 23.0, 0.002},
    };
    for (const Case& c : cases) {
        FrameSmoother smoother;
        std::mt19937 dice(5);
        std::uniform_real_distribution<double> wobble(-c.wobble, c.wobble);
        std::map<float, int> handed;
        double measured = 0.0;
        double given = 0.0;
        const int frames = 6000;
        for (int i = 0; i < frames; ++i) {
            const float m = static_cast<float>(c.period + wobble(dice));
            const float h = smoother.next(m);
            measured += m;
            given += h;
            ++handed[h];
            EXPECT_GE(h, FrameSmoother::kMinFrame);
            EXPECT_LE(h, FrameSmoother::kMaxFrame);
        }
        int most = 0;
        for (const auto& [value, count] : handed) {
            most = std::max(most, count);
        }
        EXPECT_GT(most, frames * 8 / 10) << c.what << ": " << handed.size() << " values";
        EXPECT_LE(std::abs(measured - given), smoother.band() + 1e-6) << c.what;
    }
}

TEST(FrameSmoother, FollowsANewPaceAndPassesAStallAsItCame) {
    FrameSmoother smoother;
    for (int i = 0; i < 300; ++i) {
        smoother.next(1.0f / 60.0f);
    }
    EXPECT_NEAR(smoother.next(1.0f / 60.0f), 1.0 / 60.0, 1.0 / FrameSmoother::kGrid);
    // A stall of 80 ms is one long frame, not spread over the next ones.
    EXPECT_FLOAT_EQ(smoother.next(0.08f), 0.08f);
    EXPECT_NEAR(smoother.next(1.0f / 60.0f), 1.0 / 60.0, 1.0 / FrameSmoother::kGrid);
    // The display switches to 120 Hz: the pace follows within a second.
    float last = 0.0f;
    for (int i = 0; i < 120; ++i) {
        last = smoother.next(1.0f / 120.0f);
    }
    EXPECT_NEAR(last, 1.0 / 120.0, 1.0 / FrameSmoother::kGrid);
    // Frames shorter or longer than a display gives are handed within the limits.
    EXPECT_EQ(smoother.next(0.0f), FrameSmoother::kMinFrame);
    EXPECT_EQ(smoother.next(0.5f), FrameSmoother::kMaxFrame);
}

TEST(PointerMapper, PositionsLieOnTheReplaysGrid) {
    PointerMapper mapper;
    mapper.setWindowSize(777, 1381);  // a canvas unit is no whole number of pixels
    const auto down =
        mapper.map({RawPointer::Source::Mouse, RawPointer::Action::Down, Vec2(123.0f, 456.0f), 1});
    ASSERT_TRUE(down);
    for (const float v : {down->position.x, down->position.y}) {
        EXPECT_EQ(v * PointerMapper::kGrid, std::round(v * PointerMapper::kGrid)) << v;
    }
    EXPECT_EQ(PointerMapper::onGrid({1.03f, -2.97f}), Vec2(1.0f, -3.0f));
}

}  // namespace
}  // namespace ch
