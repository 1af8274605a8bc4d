#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "app/FrameTimes.h"

namespace ch {
namespace {

std::vector<float> firstFrames(bool varied, std::uint64_t seed, int count) {
    FrameTimes times(varied, seed);
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(times.next());
    }
    return out;
}

TEST(FrameTimes, FixedFramesAreASixtiethEach) {
    for (float s : firstFrames(false, 7, 100)) {
        EXPECT_EQ(s, 1.0f / 60.0f);
    }
}

TEST(FrameTimes, VariedFramesSpanWhatDisplaysGive) {
    const std::vector<float> frames = firstFrames(true, 7, 20000);
    float shortest = 1.0f;
    float longest = 0.0f;
    int underASixtieth = 0;
    for (float s : frames) {
        ASSERT_GE(s, FrameTimes::kShortest);
        ASSERT_LT(s, FrameTimes::kLongest);
        shortest = std::min(shortest, s);
        longest = std::max(longest, s);
        underASixtieth += s < 1.0f / 60.0f ? 1 : 0;
    }
    EXPECT_LT(shortest, 0.0025f);
    EXPECT_GT(longest, 0.099f);
    // Uniform in seconds: about 15% of the frames are shorter than a sixtieth.
    EXPECT_NEAR(underASixtieth / 20000.0, (1.0 / 60.0 - 0.002) / 0.098, 0.01);
}

// The sequence is the session's: the same seed gives the same frames in every build (these bits
// are checked by the native and the node build alike), another seed other frames.
TEST(FrameTimes, TheSeedGivesTheSameFramesEverywhere) {
    const std::vector<float> a = firstFrames(true, 7, 3);
    const std::uint32_t expected[] = {1018873133u, 1021579304u, 1015322641u};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a[i]), expected[i]) << i << ": " << a[i];
    }
    EXPECT_EQ(firstFrames(true, 7, 500), firstFrames(true, 7, 500));
    EXPECT_NE(firstFrames(true, 7, 500), firstFrames(true, 8, 500));
}

}  // namespace
}  // namespace ch
