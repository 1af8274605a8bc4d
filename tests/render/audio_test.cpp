// The software mixer: voices, music loops, levels and the limiter that keeps the sum from
// clipping; and the game's own sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "content/assets/GameAssets.h"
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

TEST(Mixer, MusicLoopsFadesOverAndFollowsItsLevel) {
    Mixer m;
    m.masterVolume = 1.0f;
    const auto menu = constant(0.5f, 1000);
    const auto run = constant(-0.25f, 700);
    m.playMusic(menu);
    std::vector<float> out(2 * Mixer::kMusicFadeFrames);  // mono
    m.mix(out, 1);
    // It swells in over the fade, then holds, looping past its end.
    EXPECT_NEAR(out[Mixer::kMusicFadeFrames / 2], 0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(out.back(), 0.5f);
    // The same loop again goes on; another fades over.
    m.playMusic(menu);
    EXPECT_EQ(m.activeLoops(), 1);
    m.playMusic(run);
    EXPECT_EQ(m.activeLoops(), 2);
    m.mix(out, 1);
    EXPECT_NEAR(out[Mixer::kMusicFadeFrames / 2], 0.5f * 0.5f - 0.25f * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(out.back(), -0.25f);
    EXPECT_EQ(m.activeLoops(), 1);
    // The level reaches what plays; effects have their own.
    m.musicVolume = 0.5f;
    m.play(constant(0.2f, 4), 1.0f);
    m.effectsVolume = 0.0f;
    std::vector<float> few(4);
    m.mix(few, 1);
    EXPECT_FLOAT_EQ(few[0], -0.125f);
    // Paused, the music is silent and stops where it is; effects still sound.
    const auto rising = std::make_shared<std::vector<float>>(100);
    for (std::size_t i = 0; i < rising->size(); ++i) {
        (*rising)[i] = static_cast<float>(i) / 1000.0f;
    }
    Mixer paused;
    paused.masterVolume = 1.0f;
    paused.playMusic(rising);
    std::vector<float> warm(Mixer::kMusicFadeFrames + 10);
    paused.mix(warm, 1);  // faded in, 10 frames past the fade: at sample (fade + 10) % 100
    paused.musicPaused = true;
    paused.play(constant(0.2f, 4), 1.0f);
    std::vector<float> held(4);
    paused.mix(held, 1);
    EXPECT_FLOAT_EQ(held[0], 0.2f);
    paused.mix(held, 1);
    EXPECT_FLOAT_EQ(held[0], 0.0f);
    paused.musicPaused = false;
    paused.mix(held, 1);
    const std::size_t next = (Mixer::kMusicFadeFrames + 10) % rising->size();
    EXPECT_FLOAT_EQ(held[0], (*rising)[next]);
    // No music fades it out and ends the loop.
    m.playMusic(nullptr);
    m.mix(out, 1);
    EXPECT_FLOAT_EQ(out.back(), 0.0f);
    EXPECT_EQ(m.activeLoops(), 0);
}

TEST(GameSounds, EveryClipIsCleanAndTheMusicJoinsWithoutASeam) {
    GameAssets assets;
    using S = GameAssets::Sound;
    for (S sound : {S::Hop, S::Pickup, S::Loss, S::Button, S::Purchase, S::Refusal, S::Crystal,
                    S::MenuMusic, S::RunMusic}) {
        const SoundClip& clip = *assets.sound(sound);
        SCOPED_TRACE(clip.name);
        ASSERT_FALSE(clip.samples.empty());
        float peak = 0.0f, step = 0.0f;
        for (std::size_t i = 0; i < clip.samples.size(); ++i) {
            ASSERT_TRUE(std::isfinite(clip.samples[i]));
            peak = std::max(peak, std::abs(clip.samples[i]));
            if (i > 0) {
                step = std::max(step, std::abs(clip.samples[i] - clip.samples[i - 1]));
            }
        }
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 0.6f);
        const float seam = std::abs(clip.samples.front() - clip.samples.back());
        if (sound == S::MenuMusic || sound == S::RunMusic) {
            // The end runs on into the start like any two samples in the middle.
            EXPECT_LE(seam, step) << clip.samples.front() << " " << clip.samples.back();
            EXPECT_GT(clip.samples.size(), static_cast<std::size_t>(10 * clip.sampleRate));
        } else {
            // Effects start and end in silence: no click at either end.
            EXPECT_LT(std::abs(clip.samples.front()), 0.02f);
            EXPECT_LT(std::abs(clip.samples.back()), 0.02f);
        }
    }
}

}  // namespace
}  // namespace ch
