/*
 * Drives the market scene through rewarded videos that are watched, close early, fail to load or
 * stay open, and checks the store, the buttons, the log and the game's clock. Each test fixes the
 * ad's behaviour through quickAds when it builds the scene, writes any stored values before start,
 * runs frames where the ad should have loaded, then selects an item and presses the watch button.
 * Waiting is counted in frames, 60 to a second.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ads/LocalAdService.h"
#include "game/SceneNames.h"
#include "platform/PanelGroup.h"
#include "support/GameScene.h"

namespace ch {
namespace {

constexpr int kMarket = 2;

// With no outcome the video stays open until its close control is pressed. The default load of
// 0.05 s is 3 frames, well within the 10 that tests run before pressing.
LocalAdSettings quickAds(std::optional<AdOutcome> outcome, float loadSeconds = 0.05f) {
    LocalAdSettings s;
    s.loadSeconds = loadSeconds;
    s.videoSeconds = 0.5f;
    s.earlyCloseSeconds = 0.2f;
    s.automatic = outcome;
    return s;
}

// A scene of the game with the stand-in ad service.
struct AdScene : test::GameScene {
    explicit AdScene(LocalAdSettings settings, SystemLanguage language = SystemLanguage::English)
        : GameScene(language, std::make_unique<LocalAdService>(settings)) {}

    // The cast holds because the constructor always hands GameScene a LocalAdService.
    LocalAdService& ads() { return static_cast<LocalAdService&>(world.game().ads()); }
    // Frames until the video is over.
    void watch() {
        // The limit of 600 frames, ten seconds, turns a video that never ends into a failure
        // instead of a hang. The assertion leaves only this helper; the test's own lines after the
        // call still run.
        for (int i = 0; i < 600 && world.engine().covered(); ++i) {
            world.frames(1);
        }
        ASSERT_FALSE(world.engine().covered());
    }
};

// Trail 1 and 40 money go in; trail 3 and the same 40 must come out, which tells a reward from a
// purchase.
TEST(MarketReward, AWatchedVideoGrantsTheShownItemWithoutPayment) {
    const struct {
        SystemLanguage language;
        const char* have;
    } cases[] = {{SystemLanguage::English, "YOU ALREADY HAVE"},
                 {SystemLanguage::Turkish, "ZATEN SAHİPSİN"}};
    for (const auto& c : cases) {
        AdScene s(quickAds(AdOutcome::Watch), c.language);
        write(s.world.store(), kCurrentTrail, 1);
        write(s.world.store(), kCurrentMoney, 40.0f);
        s.world.start(kMarket);
        s.world.frames(10);
        ASSERT_TRUE(s.world.logged("HandleRewardedAdLoaded event received"));
        s.press("selectTrails3");
        EXPECT_EQ(s.text("subject"),
                  c.language == SystemLanguage::Turkish ? "Gökkuşağı Top İzi" : "Rainbow Trail");
        s.press(names::kWatchAd);
        EXPECT_TRUE(s.world.engine().covered());
        EXPECT_TRUE(s.world.logged("HandleRewardedAdOpening event received"));
        // No chime yet: the video has only opened, and the reward must wait for its end.
        EXPECT_EQ(s.world.audio().count("purchase"), 0);
        s.watch();
        // The item is won as if bought, chime included.
        EXPECT_EQ(s.world.audio().count("purchase"), 1);
        EXPECT_EQ(read(s.world.store(), kCurrentTrail), 3);
        EXPECT_EQ(read(s.world.store(), kCurrentMoney), 40.0f);
        EXPECT_FALSE(s.on(names::kBuy));
        EXPECT_FALSE(s.on(names::kWatchAd));
        EXPECT_EQ(s.text("buyButtonTxt"), c.have);
        EXPECT_EQ(s.text("watchButtonTxt"), c.have);
    }
}

TEST(MarketReward, AVideoClosedEarlyGrantsNothingAndTheNextIsRequested) {
    AdScene s(quickAds(AdOutcome::Close));
    write(s.world.store(), kCurrentBall, 1);
    s.world.start(kMarket);
    s.world.frames(10);
    s.press("selectBall2");
    // Taken as a baseline because the scene requests an ad of its own when it is created.
    const int requests = s.ads().requestsMade();
    s.press(names::kWatchAd);
    s.watch();
    EXPECT_EQ(read(s.world.store(), kCurrentBall), 1);
    EXPECT_TRUE(s.on(names::kWatchAd));
    EXPECT_EQ(s.text("watchButtonTxt"), "WATCH AD");
    EXPECT_EQ(s.ads().requestsMade(), requests + 1);
    s.world.frames(10);
    s.press(names::kWatchAd);  // the next one is there
    EXPECT_TRUE(s.world.engine().covered());
}

TEST(MarketReward, PressesBeforeTheFirstAdHasLoadedOnlyRequest) {
    // A load of 1 s is 60 frames, so the ad is still on its way when the button is pressed.
    AdScene s(quickAds(AdOutcome::Watch, 1.0f));
    s.world.start(kMarket);
    s.press("selectBall1");
    EXPECT_EQ(s.ads().requestsMade(), 1);  // the creation step's
    s.press(names::kWatchAd);
    s.press(names::kWatchAd);
    // The creation step's request plus one for each of the two presses.
    EXPECT_EQ(s.ads().requestsMade(), 3);
    EXPECT_FALSE(s.world.engine().covered());
    EXPECT_FALSE(s.world.logged("HandleRewardedAdOpening event received"));
    // 120 frames are twice the loading time; the loop stops early at the log line.
    for (int i = 0; i < 120 && !s.world.logged("HandleRewardedAdLoaded event received"); ++i) {
        s.world.frames(1);
    }
    ASSERT_TRUE(s.world.logged("HandleRewardedAdLoaded event received"));
    s.press(names::kWatchAd);
    EXPECT_TRUE(s.world.engine().covered());
    EXPECT_TRUE(s.world.logged("HandleRewardedAdOpening event received"));
}

TEST(MarketReward, NoVideoToShowSaysSoAndTheButtonStaysUsable) {
    const struct {
        SystemLanguage language;
        const char* message;
    } cases[] = {{SystemLanguage::English, "No video right now"},
                 {SystemLanguage::Turkish, "Şu an video yok"}};
    for (const auto& c : cases) {
        AdScene s(quickAds(AdOutcome::Watch, 1.0f), c.language);
        s.world.start(kMarket);
        s.press("selectBall2");
        // Looks the panel up at each call, so every check reads the opacity of that moment.
        auto opacity = [&] { return s.world.object("noVideo").get<PanelGroup>()->opacity(); };
        EXPECT_EQ(opacity(), 0.0f);
        EXPECT_EQ(s.text("noVideoTxt"), c.message);
        s.press(names::kWatchAd);
        EXPECT_EQ(opacity(), 1.0f);
        EXPECT_TRUE(s.on(names::kWatchAd));
        s.world.frames(150);  // two and a half seconds
        EXPECT_EQ(opacity(), 0.0f);
        // Once the video has loaded, the same button shows it.
        for (int i = 0; i < 120 && !s.world.logged("HandleRewardedAdLoaded event received"); ++i) {
            s.world.frames(1);
        }
        s.press(names::kWatchAd);
        EXPECT_TRUE(s.world.engine().covered());
        EXPECT_EQ(opacity(), 0.0f);
    }
}

TEST(MarketReward, AFailedLoadIsLoggedWithItsMessage) {
    AdScene s(quickAds(AdOutcome::Fail));
    s.world.start(kMarket);
    s.world.frames(10);
    EXPECT_TRUE(
        s.world.logged("HandleRewardedAdFailedToLoad event received with message: No fill"));
    s.press("selectBall1");
    s.press(names::kWatchAd);
    s.world.frames(10);
    EXPECT_FALSE(s.world.engine().covered());
    // One request from the creation step and one from the press: a failed load starts no new one
    // by itself in these frames.
    EXPECT_EQ(s.ads().requestsMade(), 2);
}

TEST(MarketReward, TheGameHoldsWhileTheVideoCoversIt) {
    AdScene s(quickAds(std::nullopt));  // nobody closes it
    s.world.start(kMarket);
    s.world.frames(10);
    s.press("selectBall2");
    s.press(names::kWatchAd);
    ASSERT_TRUE(s.world.engine().covered());
    SceneObject& rotor = s.world.object(names::kCamRotor);
    // Moves the rotor 5 units off so that the glide has a distance to cover. A rotor already at
    // rest would stay put even if the game ran on behind the video.
    rotor.setPosition(rotor.position() + Vec3(5.0f, 0.0f, 0.0f));
    const Vec3 parked = rotor.position();
    const auto gameFrames = s.world.engine().gameFrames();
    const float gameTime = s.world.game().time().time();
    s.world.frames(20);
    EXPECT_EQ(s.world.engine().gameFrames(), gameFrames);
    EXPECT_EQ(s.world.game().time().time(), gameTime);
    EXPECT_EQ(rotor.position(), parked) << "the glide ran behind the video";
    // Pointer presses go to the video: one on its close control ends it with a click, and play
    // goes on.
    const int clicks = s.world.audio().count("button");
    // Both events are queued before the next frame, so a single frame must take the press and the
    // release.
    s.world.engine().pushPointer({PointerEvent::Kind::Down, 0, AdVideo::kCloseCenter});
    s.world.engine().pushPointer({PointerEvent::Kind::Up, 0, AdVideo::kCloseCenter});
    s.world.frames(1);
    EXPECT_FALSE(s.world.engine().covered());
    EXPECT_EQ(s.world.audio().count("button"), clicks + 1);
    // The frame that closed the video need not advance the game, so the counter is checked after
    // one more.
    s.world.frames(1);
    EXPECT_GT(s.world.engine().gameFrames(), gameFrames);
    EXPECT_NE(rotor.position(), parked);
    EXPECT_EQ(read(s.world.store(), kCurrentBall), 0) << "closed early: no reward";
}

}  // namespace
}  // namespace ch
