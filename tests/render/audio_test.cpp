// The software mixer: voices, volume and the limiter that keeps the sum from clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Mixer.h"

namespace ch {
namespace {

std::shared_ptr<const std::vector<float>> constant(float value, std::size_t n) {
    return std::make_shared<const std::vector<float>>(n, value);
}

TEST(Mixer, SumsVoicesIntoBothChannelsAndDropsFinishedOnes) {
    Mixer m;
    m.masterVolume = 1.0f;
    m.play(constant(0.2f, 4), 1.0f);
    m.play(constant(0.1f, 2), 0.5f);
    std::vector<float> out(6);  // three stereo frames
    m.mix(out, 2);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[2], 0.25f);
    EXPECT_FLOAT_EQ(out[4], 0.2f);  // the short one has ended
    EXPECT_EQ(m.activeVoices(), 1);
    m.mix(out, 2);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, NeverClipsAndLeavesQuietSoundsAlone) {
    EXPECT_FLOAT_EQ(Mixer::limit(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Mixer::limit(-0.6f), -0.6f);
    float last = 0.0f;
    for (float x = 0.0f; x < 20.0f; x += 0.01f) {
        const float y = Mixer::limit(x);
        EXPECT_LE(y, 1.0f);
        EXPECT_GE(y, last);  // monotonic
        EXPECT_FLOAT_EQ(Mixer::limit(-x), -y);
        last = y;
    }
    Mixer m;
    m.masterVolume = 1.0f;
    for (int i = 0; i < 20; ++i) {
        m.play(constant(0.9f, 8), 1.0f);
    }
    EXPECT_EQ(m.activeVoices(), Mixer::kVoices);
    std::vector<float> out(8);
    m.mix(out, 1);
    for (float s : out) {
        EXPECT_LE(s, 1.0f);
        EXPECT_GT(s, 0.9f);
    }
}

}  // namespace
}  // namespace ch
