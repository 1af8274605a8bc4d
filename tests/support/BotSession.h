#pragma once
// The game as GameApp puts it together, headless, with the recorder on and the bot playing: the
// real scenes, the ad service behind the recorder's wrapper, an offline web client; every run
// the recorder finishes is kept.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/RecordedAds.h"
#include "app/RunRecorder.h"
#include "engine/Engine.h"
#include "engine/ads/LocalAdService.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "replay/ReplayCodec.h"
#include "support/SharedCatalog.h"

namespace ch::test {

class BotSession {
  public:
    struct Run {
        RunReplay replay;
        RunOutcome outcome;
        std::uint64_t stateHash = 0;
    };

    /// The bot plays from scene `scene` (the menu, or straight into a run).
    BotSession(AutoplayBot::Settings settings, AdOutcome ads, std::uint64_t seed, int scene = 0) {
        LocalAdSettings adSettings;
        adSettings.automatic = ads;
        auto service = std::make_unique<LocalAdService>(adSettings);
        LocalAdService& overlay = *service;
        auto recorded = std::make_unique<RecordedAds>(std::move(service));
        RecordedAds* ads_ = recorded.get();
        EngineServices services;
        services.store = std::make_unique<MemoryStore>();
        services.http = std::make_unique<OfflineHttpClient>();
        services.ads = std::move(recorded);
        EngineOptions options;
        options.seed = seed;
        options.config.adUnitId = "test-unit";
        const SceneCatalog& catalog = test::sharedCatalog();
        engine_ = std::make_unique<Engine>(
            std::move(services), [&catalog](int i, Scene& s) { catalog.build(i, s); }, log_,
            options);
        engine_->addOverlay(overlay);
        recorder_ = std::make_unique<RunRecorder>(*engine_, ads_);
        recorder_->onRunFinished = [this](const RunRecorder::Finished& f) {
            runs.push_back({f.replay, f.outcome, f.stateHash});
        };
        settings.seed = seed;
        bot_ = std::make_unique<AutoplayBot>(*engine_, settings, out_);
        engine_->startScene(scene);
    }

    /// One frame of `seconds` with the bot's input around it.
    void frame(float seconds = 1.0f / 60.0f) {
        bot_->beforeFrame();
        engine_->frame(seconds);
        bot_->afterFrame();
    }

    /// Plays until the bot is done; each frame's real seconds come from `seconds`.
    template <class Seconds>
    void play(Seconds seconds, long maxFrames = 200000) {
        for (long i = 0; i < maxFrames && !bot_->finished(); ++i) {
            frame(seconds());
        }
        ASSERT_TRUE(bot_->finished()) << out_.str();
    }

    Engine& engine() { return *engine_; }
    RunRecorder& recorder() { return *recorder_; }
    const AutoplayBot& bot() const { return *bot_; }

    std::vector<Run> runs;

  private:
    EngineLog log_;
    std::ostringstream out_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<RunRecorder> recorder_;
    std::unique_ptr<AutoplayBot> bot_;
};

/// The file of the first run the bot finishes in a session of `seed` (misses end it soon).
inline std::vector<std::uint8_t> botReplayFile(std::uint64_t seed, float* score = nullptr) {
    AutoplayBot::Settings settings;
    settings.mistakes = 0.3;
    BotSession s(settings, AdOutcome::Watch, seed, 1);
    s.play([] { return 1.0f / 60.0f; });
    if (s.runs.empty()) {
        return {};
    }
    if (score != nullptr) {
        *score = s.runs.front().outcome.score;
    }
    std::string error;
    return ReplayCodec::encode(s.runs.front().replay, error);
}

}  // namespace ch::test
