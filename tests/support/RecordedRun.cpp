/*
 * Drives a headless engine with the autoplay bot until one run can be captured, then returns its
 * replay, encoded file and score. Each loop pass lets the bot act, advances the engine one frame
 * and checks whether the run has reached its end condition. Store and network are in-memory and
 * offline, so nothing carries over from one call to the next except the shared scene catalog.
 */
#include "support/RecordedRun.h"

#include <memory>
#include <sstream>

#include "app/AutoplayBot.h"
#include "app/RunRecorder.h"
#include "engine/Engine.h"
#include "engine/log/EngineLog.h"
#include "engine/net/OfflineHttpClient.h"
#include "engine/store/MemoryStore.h"
#include "platform/protocol/Base64Url.h"
#include "platform/protocol/RunTicket.h"
#include "replay/ReplayCodec.h"
#include "replay/RunOutcome.h"
#include "support/SharedCatalog.h"

namespace ch::test {

std::string RecordedRun::field() const {
    return protocol::Base64Url::encode(file);
}

// The codec's error text is dropped, so a caller learns of a failure only from the returned bytes.
std::vector<std::uint8_t> fileOf(const RunReplay& replay) {
    std::string error;
    return ReplayCodec::encode(replay, error);
}

RecordedRun recordBotRun(const BotRunSettings& settings) {
    EngineLog log;
    EngineServices services;
    services.store = std::make_unique<MemoryStore>();
    services.http = std::make_unique<OfflineHttpClient>();
    const SceneCatalog& catalog = sharedCatalog();
    Engine engine(
        std::move(services), [&catalog](int i, Scene& s) { catalog.build(i, s); }, log,
        EngineOptions{});
    RunRecorder recorder(engine, nullptr);
    bool ticketTaken = false;
    // Hands out one ticket carrying the course seed and then nothing, so a later request in this
    // session cannot get the same ticket again.
    recorder.nextTicket = [&]() -> std::optional<protocol::RunTicket> {
        if (ticketTaken) {
            return std::nullopt;
        }
        ticketTaken = true;
        protocol::RunTicket ticket;
        ticket.seed = settings.seed;
        return ticket;
    };
    AutoplayBot::Settings play;
    play.runs = 1;
    play.mistakes = settings.mistakes;
    play.seed = settings.dice;
    std::ostringstream out;
    AutoplayBot bot(engine, play, out);
    engine.startScene(0);
    RecordedRun run;
    double played = 0.0;
    // At most an hour of frames: a bot run that mistakes hops is lost long before.
    for (long frame = 0; frame < 216000 && run.file.empty(); ++frame) {
        bot.beforeFrame();
        engine.frame(settings.frameSeconds);
        bot.afterFrame();
        const RunOutcome now = RunOutcome::of(engine);
        // Time counts only while the recorder is recording, so frames outside a run do not bring
        // the capture closer. With takeAfterSeconds 1.0 and frames of 0.25 s, the fourth recorded
        // frame takes the run; with 0 the loss decides.
        played += recorder.recording() ? settings.frameSeconds : 0.0;
        const bool taken =
            settings.takeAfterSeconds > 0.0 ? played >= settings.takeAfterSeconds : now.lost;
        if (recorder.recording() && taken) {
            std::string error;
            run.file = recorder.currentFile(error);
            run.replay = *recorder.current();
            run.score = now.score;
        }
    }
    // Summed from the replay's own frames rather than copied from `played`, so it matches what was
    // recorded. It stays 0 if the frame limit passes without a capture.
    for (const ReplayFrame& f : run.replay.frames) {
        run.playedSeconds += f.seconds;
    }
    return run;
}

}  // namespace ch::test
