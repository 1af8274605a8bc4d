/*
 * Checks the halving of RGBA pictures down to a single pixel: block means, rounding, odd sides and
 * separate channels. Most pictures are grey, so that the tables need one number per pixel; grey
 * spreads it over four channels and greys reads it back.
 */
#include "engine/render/MipLevel.h"

#include <vector>

#include <gtest/gtest.h>

namespace ch {
namespace {

// A picture whose every channel of a pixel holds the same value.
MipLevel grey(int width, int height, const std::vector<int>& values) {
    MipLevel level{width, height, {}};
    for (const int v : values) {
        for (int c = 0; c < 4; ++c) {
            level.rgba.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return level;
}

std::vector<int> greys(const MipLevel& level) {
    std::vector<int> out;
    // Reads the first channel of each pixel only; ChannelsAverageApart covers channels that
    // differ.
    for (std::size_t i = 0; i < level.rgba.size(); i += 4) {
        out.push_back(level.rgba[i]);
    }
    return out;
}

TEST(MipLevel, EachPixelIsTheMeanOfTheBlockItCovers) {
    struct Case {
        const char* what;
        MipLevel from;
        int width, height;
        std::vector<int> expected;
    };
    // A side of 1 is not halved, so the block is then two pixels: 100 and 200 give 150. In the
    // column, 100 and 201 give 150.5, which rounds to the even 150.
    const Case cases[] = {
        {"a square", grey(2, 2, {10, 20, 30, 40}), 1, 1, {25}},
        {"a half rounds to even, down", grey(2, 2, {0, 0, 1, 1}), 1, 1, {0}},
        {"a half rounds to even, up", grey(2, 2, {1, 1, 2, 2}), 1, 1, {2}},
        {"three quarters round up", grey(2, 2, {1, 2, 2, 2}), 1, 1, {2}},
        {"a quarter rounds down", grey(2, 2, {0, 0, 0, 1}), 1, 1, {0}},
        {"white stays white", grey(2, 2, {255, 255, 255, 255}), 1, 1, {255}},
        {"a row halves along itself", grey(4, 1, {0, 10, 100, 200}), 2, 1, {5, 150}},
        {"a column too", grey(1, 4, {0, 10, 100, 201}), 1, 2, {5, 150}},
        {"an odd side leaves its last row and column out",
         grey(3, 3, {10, 20, 99, 30, 40, 99, 99, 99, 99}),
         1,
         1,
         {25}},
        {"wider than high", grey(4, 2, {0, 4, 8, 12, 0, 4, 8, 12}), 2, 1, {2, 10}},
    };
    for (const Case& c : cases) {
        const MipLevel next = c.from.halved();
        EXPECT_EQ(next.width, c.width) << c.what;
        EXPECT_EQ(next.height, c.height) << c.what;
        EXPECT_EQ(greys(next), c.expected) << c.what;
    }
}

TEST(MipLevel, ChannelsAverageApart) {
    MipLevel level{2, 1, {255, 0, 10, 0, 0, 255, 20, 255}};
    // 255 and 0 give 127.5, which rounds to the even 128; 10 and 20 give 15.
    EXPECT_EQ(level.halved().rgba, (std::vector<std::uint8_t>{128, 128, 15, 128}));
}

TEST(MipLevel, TheChainEndsAtOnePixel) {
    // Sides halve rounding down but not below 1: 5x3 gives 2x1, then 1x1.
    MipLevel level = grey(5, 3, std::vector<int>(15, 7));
    std::vector<std::pair<int, int>> sizes;
    while (!level.last()) {
        level = level.halved();
        sizes.emplace_back(level.width, level.height);
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{2, 1}, {1, 1}}));
    EXPECT_EQ(greys(level), std::vector<int>{7});
}

}  // namespace
}  // namespace ch
