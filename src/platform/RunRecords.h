#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"
#include "platform/protocol/LeaderboardProtocol.h"

namespace ch {

/// The game's recorded runs as the leaderboard uses them: the run being played and the ticket it
/// started from, which go to the score server with its score; the ticket for the next run; and
/// a recorded run to watch. The engine records every run itself (docs/REPLAY.md); the game only
/// hands these on.
class RunRecords {
  public:
    virtual ~RunRecords() = default;

    /// The score server's answer to "StartRun" for the run about to start (`board` the board
    /// asked for). The run scene takes its ticket if the answer has come, with a ticket of that
    /// board, by the time the scene starts; else that run goes on the local course and is kept
    /// only as a local best.
    virtual void expectTicket(std::shared_ptr<const HttpReply> reply, protocol::Board board) = 0;
    /// Whether this session's runs may start from tickets at all: not a headless or scenario
    /// session of a given seed, whose courses must be what that seed lays.
    virtual bool takesTickets() const = 0;
    /// The board the run being played (or the last one) was asked for.
    virtual protocol::Board runBoard() const = 0;
    /// The ticket the run being played started from, as the server sent it; "" on a local
    /// course or outside a run.
    virtual std::string ticketText() const = 0;
    /// The replay of the run being played, from its start to this frame, in base64url; "" when
    /// there is none.
    virtual std::string replayText() const = 0;
    /// Plays the recorded run `replayText` (base64url) in place of the game from the next frame
    /// on, with no input of the player's, until it ends or the player leaves it; false, showing
    /// nothing, when it is no replay this build can play.
    virtual bool watch(std::string_view replayText) = 0;
};

}  // namespace ch
