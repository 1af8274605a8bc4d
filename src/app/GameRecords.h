#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/RunRecords.h"
#include "platform/protocol/RunTicket.h"
#include "replay/ReplayPlayer.h"

namespace ch {

class Engine;
class RunRecorder;
class SceneCatalog;

/// The game's RunRecords: the recorder's run and ticket for the score server, the tickets asked
/// for at PLAY handed to the recorder when the run scene starts, and recorded runs watched in a
/// ReplayTheatre over the game. Made with the engine's services; attach() once the engine, the
/// recorder and the scenes exist (until then there is no run, no ticket and nothing to watch).
class GameRecords final : public RunRecords {
  public:
    void attach(Engine& engine, RunRecorder& recorder, const SceneCatalog& catalog);

    void expectTicket(std::shared_ptr<const HttpReply> reply, protocol::Board board) override;
    bool takesTickets() const override { return takesTickets_; }
    void setTakesTickets(bool on) { takesTickets_ = on; }
    protocol::Board runBoard() const override { return board_; }
    std::string ticketText() const override;
    std::string replayText() const override;
    bool watch(std::string_view replayText) override;

    /// watch() for a replay file's bytes; `ended` hears how the run ended (when it did), `closed`
    /// that the theatre is over.
    bool watchFile(std::span<const std::uint8_t> file,
                   std::function<void(const ReplayPlayer::Ending&)> ended = {},
                   std::function<void()> closed = {});

    /// The ticket for the run starting now, when its answer has come (taken once).
    std::optional<protocol::RunTicket> takeTicket();

  private:
    Engine* engine_ = nullptr;
    RunRecorder* recorder_ = nullptr;
    const SceneCatalog* catalog_ = nullptr;
    std::shared_ptr<const HttpReply> pending_;
    protocol::Board board_ = protocol::Board::AllTime;
    bool takesTickets_ = true;
};

}  // namespace ch
