/*
 * Steps two ad services frame by frame and checks which events an ad raises, and in what order.
 * Handlers run during the service's update(), so the tests run frames between a call and the check
 * of its events. Recorded joins a LocalAdService to one ad and logs its events as text, while
 * settings() keeps the times short enough to count in frames. The last test does the same by hand
 * for NoFillAds.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/ads/LocalAdService.h"
#include "engine/ads/NoFillAds.h"

namespace ch {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One ad of the stand-in with every event written down as it is handled.
struct Recorded {
    explicit Recorded(LocalAdSettings settings, std::string unit = "unit")
        : service(settings), ad(service.create(unit)) {
        // The handlers hold this, so a Recorded has to stay where it was built.
        ad->onLoaded([this] { events.push_back("loaded"); });
        ad->onFailedToLoad(
            [this](const std::string& m) { events.push_back("failed to load: " + m); });
        ad->onOpening([this] { events.push_back("opening"); });
        ad->onFailedToShow(
            [this](const std::string& m) { events.push_back("failed to show: " + m); });
        ad->onUserEarnedReward([this](const AdReward&) { events.push_back("reward"); });
        ad->onClosed([this] { events.push_back("closed"); });
    }
    void frames(int n, std::span<const PointerEvent> pointer = {}) {
        for (int i = 0; i < n; ++i) {
            // Asked anew for each frame: once the video is gone, the remaining frames get no
            // pointer events.
            service.update(kFrame, service.covering() ? pointer : std::span<const PointerEvent>());
        }
    }
    // Frames until the video is over (at most `limit`); how many it took.
    int playOut(int limit = 1000) {
        int n = 0;
        // The limit keeps a video that never ends from hanging the test.
        while (service.covering() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    // Declared before ad, which is created from it and so is also destroyed before it.
    LocalAdService service;
    std::unique_ptr<RewardedAd> ad;
    std::vector<std::string> events;
};

// In frames of 1/60 s, loading takes about 6, the whole video 60 and an early close 15. With no
// outcome given, closing is left to the pointer.
LocalAdSettings settings(std::optional<AdOutcome> outcome) {
    LocalAdSettings s;
    s.loadSeconds = 0.1f;
    s.videoSeconds = 1.0f;
    s.earlyCloseSeconds = 0.25f;
    s.automatic = outcome;
    return s;
}

TEST(AdStandIn, EachOutcomeRaisesItsEventsInOrder) {
    const struct {
        AdOutcome outcome;
        std::vector<std::string> events;
        int videoFrames;  // about; 0 when no video plays
    } cases[] = {
        {AdOutcome::Watch, {"loaded", "opening", "reward", "closed"}, 60},
        {AdOutcome::Close, {"loaded", "opening", "closed"}, 15},
        {AdOutcome::Fail, {"failed to load: No fill", "failed to show: No ad is loaded"}, 0},
    };
    for (const auto& c : cases) {
        Recorded r(settings(c.outcome));
        r.ad->load(r.service.buildRequest());
        r.frames(5);  // 0.083 s: still on its way
        EXPECT_FALSE(r.ad->isLoaded());
        EXPECT_TRUE(r.events.empty());
        // Now 7 frames, 0.117 s, have run, which is past the 0.1 s load time.
        r.frames(2);
        // Called for the failed load too, which is where "No ad is loaded" comes from.
        r.ad->show();
        EXPECT_EQ(r.service.covering(), c.videoFrames > 0);
        EXPECT_FALSE(r.ad->isLoaded()) << "a video is shown once";
        const int frames = r.playOut();
        // One frame of slack, since 1/60 is not exact in a float and the sum may cross the end a
        // frame early or late.
        EXPECT_NEAR(frames, c.videoFrames, 1);
        // With Fail, playOut() runs no frames, so this is the one frame after show() in which its
        // failure can be handled.
        r.frames(1);
        EXPECT_EQ(r.events, c.events);
    }
}

TEST(AdStandIn, WithoutAnOutcomeThePlayerClosesOrWaits) {
    Recorded r(settings(std::nullopt));
    r.ad->load(r.service.buildRequest());
    r.frames(10);
    r.ad->show();
    r.frames(30);
    ASSERT_TRUE(r.service.covering()) << "nobody closed it";
    ASSERT_NE(r.service.video(), nullptr);
    // About half a second of the 1 s video is left; it reads as 1, not 0.
    EXPECT_EQ(r.service.video()->secondsLeft(), 1);
    // A press that misses the close control does nothing; one on it closes without the reward.
    const PointerEvent miss[] = {{PointerEvent::Kind::Down, 0, {0.0f, 0.0f}},
                                 {PointerEvent::Kind::Up, 0, {0.0f, 0.0f}}};
    r.frames(1, miss);
    EXPECT_TRUE(r.service.covering());
    const PointerEvent close[] = {{PointerEvent::Kind::Down, 0, AdVideo::kCloseCenter},
                                  {PointerEvent::Kind::Up, 0, AdVideo::kCloseCenter}};
    r.frames(1, close);
    EXPECT_FALSE(r.service.covering());
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "opening", "closed"}));

    // Waiting to the end is watching it through.
    r.events.clear();
    // The same ad object is loaded again after its first video closed.
    r.ad->load(r.service.buildRequest());
    r.frames(10);
    r.ad->show();
    EXPECT_NEAR(r.playOut(), 60, 1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
}

TEST(AdStandIn, RequestsFailWithoutFillOrAdUnit) {
    LocalAdSettings empty = settings(AdOutcome::Watch);
    // Without fill the request fails although the outcome is set to Watch.
    empty.fillRate = 0.0f;
    Recorded noFill(empty);
    noFill.ad->load(noFill.service.buildRequest());
    // 10 frames are 0.167 s, longer than the 0.1 s load time.
    noFill.frames(10);
    EXPECT_EQ(noFill.events, (std::vector<std::string>{"failed to load: No fill"}));

    Recorded noUnit(settings(AdOutcome::Watch), "");
    noUnit.ad->load(noUnit.service.buildRequest());
    noUnit.frames(10);
    EXPECT_EQ(noUnit.events, (std::vector<std::string>{"failed to load: No ad unit id"}));
}

TEST(AdStandIn, EventsFromAnotherThreadAreHandledInOrderOnTheMainThread) {
    Recorded r(settings(AdOutcome::Watch));
    // report() is called on the concrete type, so the cast relies on the service creating a
    // LocalRewardedAd.
    auto* ad = static_cast<LocalRewardedAd*>(r.ad.get());
    std::vector<int> order;
    bool offMain = false;
    const auto mainThread = std::this_thread::get_id();
    ad->onFailedToShow([&](const std::string& m) {
        // The message carries the event's number, which makes order a record of the sequence
        // handled. It has no lock, as the handler is expected on the main thread only.
        order.push_back(std::stoi(m));
        offMain = offMain || std::this_thread::get_id() != mainThread;
    });
    constexpr int kEvents = 2000;
    std::thread network([ad] {
        for (int i = 0; i < kEvents; ++i) {
            ad->report({AdEvent::Kind::FailedToShow, std::to_string(i), {}});
        }
    });
    // The main thread keeps draining while the other thread reports.
    while (order.size() < kEvents) {
        r.frames(1);
    }
    // All events have been handled by now, so the thread has nothing left to report.
    network.join();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kEvents));
    // Matching each index to its value shows that no event was lost, doubled or swapped.
    for (int i = 0; i < kEvents; ++i) {
        ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    }
    EXPECT_FALSE(offMain);
}

TEST(AdStandIn, AnAdThatIsGoneHearsNothingMore) {
    Recorded r(settings(AdOutcome::Watch));
    r.ad->load(r.service.buildRequest());
    r.frames(10);
    r.ad->show();
    // A second request while the video is up, so that the ad leaves both a video and a waiting
    // load behind.
    r.ad->load(r.service.buildRequest());
    EXPECT_EQ(r.service.requestsWaiting(), 1);
    r.ad.reset();  // its scene ended under the video
    EXPECT_FALSE(r.service.covering());
    EXPECT_EQ(r.service.requestsWaiting(), 0);
    // Longer than a load takes, so a request that outlived the ad would have shown itself.
    r.frames(10);
    // "opening" is absent although show() was called: no frame ran before the ad was gone, and its
    // event went with it.
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded"}));
}

}  // namespace
}  // namespace ch

namespace ch {
namespace {

// The service of a build without ads fails every load and show, but never from inside the call:
// the game hears of it in the frame's ad-event step, and an ad that is gone hears nothing.
TEST(NoFillAds, ReportsFailuresInTheNextEventStepAndNotToAnAdThatIsGone) {
    NoFillAds service;
    std::vector<std::string> heard;
    auto ad = service.create("unit");
    ad->onFailedToLoad([&](const std::string& m) { heard.push_back("load: " + m); });
    ad->onFailedToShow([&](const std::string& m) { heard.push_back("show: " + m); });
    ad->load(AdRequest{});
    ad->show();
    EXPECT_TRUE(heard.empty());
    // A single update delivers both failures, in the order of the calls.
    service.update(1.0f / 60.0f, {});
    EXPECT_EQ(heard, (std::vector<std::string>{"load: no ad service", "show: no ad loaded"}));
    EXPECT_FALSE(ad->isLoaded());

    ad->load(AdRequest{});
    // Dropped while the load's failure is still undelivered; the count below stays at the two
    // messages from before.
    ad.reset();
    service.update(1.0f / 60.0f, {});
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace ch
