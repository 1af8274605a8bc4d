/*
 * Ties each run to its score server ticket and its recording, and opens recorded runs for
 * watching. A reply expected at PLAY is parked here until the recorder asks for it through the
 * hook set by attach(); from then on the recorder holds the ticket, and the text getters read it
 * back from there. Both ways of watching end in watchFile(), which checks a replay before showing
 * it over the game.
 */
#include "app/GameRecords.h"

#include "app/ReplayTheatre.h"
#include "app/RunRecorder.h"
#include "engine/Engine.h"
#include "platform/protocol/Base64Url.h"
#include "replay/ReplayCodec.h"
#include "replay/SimulationStamp.h"

namespace ch {

void GameRecords::attach(Engine& engine, RunRecorder& recorder, const SceneCatalog& catalog) {
    engine_ = &engine;
    recorder_ = &recorder;
    catalog_ = &catalog;
    recorder.nextTicket = [this] { return takeTicket(); };
}

// A newer request replaces a reply still waiting. The board is kept after the ticket is taken, as
// runBoard() goes on reporting it.
void GameRecords::expectTicket(std::shared_ptr<const HttpReply> reply, protocol::Board board) {
    pending_ = std::move(reply);
    board_ = board;
}

std::optional<protocol::RunTicket> GameRecords::takeTicket() {
    // Emptied even if the answer has not arrived, so a late ticket can never attach itself to a
    // following run.
    const std::shared_ptr<const HttpReply> reply = std::exchange(pending_, nullptr);
    // Not come yet, or no ticket: this run is a local one.
    if (!reply || !reply->done() || reply->status() != 200) {
        return std::nullopt;
    }
    std::string_view body = reply->body();
    // Line ends are stripped before parsing: a body of "abc\r\n" is read as "abc". The view points
    // into the reply, which the local pointer keeps alive.
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) {
        body.remove_suffix(1);
    }
    std::optional<protocol::RunTicket> ticket = protocol::RunTicket::fromText(body);
    // A ticket for a board other than the one asked for is dropped, and the run counts as local.
    if (!ticket || ticket->board != board_) {
        return std::nullopt;
    }
    return ticket;
}

std::string GameRecords::ticketText() const {
    if (recorder_ == nullptr || !recorder_->recording() || !recorder_->ticket()) {
        return {};
    }
    return recorder_->ticket()->text();
}

std::string GameRecords::replayText() const {
    if (recorder_ == nullptr || !recorder_->recording()) {
        return {};
    }
    std::string error;
    const std::vector<std::uint8_t> file = recorder_->currentFile(error);
    return file.empty() ? std::string() : protocol::Base64Url::encode(file);
}

bool GameRecords::watch(std::string_view replayText) {
    const auto file = protocol::Base64Url::decode(replayText, protocol::kMaxReplayBytes);
    if (!file) {
        if (engine_ != nullptr) {
            engine_->engineLog().write("replay: cannot be watched (not base64url)");
        }
        return false;
    }
    return watchFile(*file);
}

bool GameRecords::watchFile(std::span<const std::uint8_t> file,
                            std::function<void(const ReplayPlayer::Ending&)> ended,
                            std::function<void()> closed) {
    if (engine_ == nullptr) {
        return false;
    }
    std::string error;
    std::optional<RunReplay> replay = ReplayCodec::decode(file, error);
    // A replay repeats only under the simulation it was recorded with, so a differing stamp is
    // refused even when the file decodes well.
    if (replay && replay->stamp != simulationStamp()) {
        error = "another build's run";
        replay.reset();
    }
    if (!replay) {
        engine_->engineLog().write("replay: cannot be watched (" + error + ")");
        return false;
    }
    engine_->engineLog().write("replay: watching a run of " +
                               std::to_string(replay->frames.size()) + " frames");
    auto theatre = std::make_unique<ReplayTheatre>(*catalog_, std::move(*replay),
                                                   engine_->language(), engine_->renderSettings());
    Engine& engine = *engine_;
    // Captures the engine itself rather than this object, and logs the score before passing the
    // ending on. An empty `ended` is allowed.
    theatre->onEnded = [&engine, ended = std::move(ended)](const ReplayPlayer::Ending& end) {
        engine.engineLog().write("replay: the run ended with the score " +
                                 formatGeneral(end.score));
        if (ended) {
            ended(end);
        }
    };
    theatre->onClosed = std::move(closed);
    engine_->showInset(std::move(theatre));
    return true;
}

}  // namespace ch
