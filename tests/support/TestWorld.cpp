/*
 * Builds a headless engine around recording services and gives tests short ways to step it, find
 * objects, press buttons and search the log. The constructor keeps plain pointers to services
 * whose ownership passes to the engine, so tests can inspect them while it runs.
 */
#include "support/TestWorld.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Button.h"

namespace ch::test {

TestWorld::TestWorld(Build build, SystemLanguage language, std::uint64_t seed,
                     std::unique_ptr<RewardedAds> ads) {
    // Looked up before `ads` is moved away; the move leaves the object's address unchanged, and a
    // null `ads` gives a null overlay.
    auto* overlay = dynamic_cast<Overlay*>(ads.get());
    EngineServices services;
    auto store = std::make_unique<MemoryStore>();
    auto http = std::make_unique<RecordingHttp>();
    // Taken while the unique_ptr still owns the store, since it is null after the move below; the
    // other services follow the same order.
    store_ = store.get();
    http_ = http.get();
    services.store = std::move(store);
    services.http = std::move(http);
    auto audio = std::make_unique<RecordingAudio>();
    audio_ = audio.get();
    services.audio = std::move(audio);
    auto haptics = std::make_unique<RecordingHaptics>();
    haptics_ = haptics.get();
    services.haptics = std::move(haptics);
    services.ads = ads ? std::move(ads) : std::make_unique<IdleAds>();
    EngineOptions options;
    options.language = language;
    options.seed = seed;
    options.config.scoreServerUrl = "https://scores.test/LeaderBoard.php";
    options.config.adUnitId = "test-unit";
    options.config.giftCode = "Korvune";
    options.controlSound = std::make_shared<const SoundClip>(SoundClip{"button", 44100, {}});
    engine_ = std::make_unique<Engine>(std::move(services), std::move(build), log_, options);
    if (overlay != nullptr) {
        engine_->addOverlay(*overlay);
    }
}

void TestWorld::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // A fixed step keeps the time independent of the machine: frames(60) is about one second,
        // and zero or less runs nothing.
        engine_->frame(kFrame);
    }
}

SceneObject& TestWorld::object(std::string_view name) {
    SceneObject* o = engine_->scene().find(name);
    if (o == nullptr) {
        // Throws instead of returning null, so a mistyped name fails the test with that name in
        // the message.
        throw std::runtime_error("no object named " + std::string(name));
    }
    return *o;
}

void TestWorld::press(std::string_view name) {
    Button* b = object(name).get<Button>();
    if (b == nullptr) {
        throw std::runtime_error("no button on " + std::string(name));
    }
    engine_->ui().press(*b);
}

bool TestWorld::logged(std::string_view line) const {
    const auto lines = log_.lines();
    // Matches a whole line exactly, not a part of one.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace ch::test
