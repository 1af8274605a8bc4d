#pragma once

#include <functional>
#include <optional>
#include <string>

#include "server/Leaderboard.h"

namespace ch::server {

class NameRules;
class SubmissionQueue;
class TicketKey;
class VerdictWaiters;

/// Where runs come in: "StartRun" hands out a signed ticket, and an "AddScore" with a ticket and
/// a replay is checked as far as it can be without playing it (the name, the key, the ticket's
/// signature and age, the replay's form and build, a post of the ticket before) and queued for
/// a verifier; its poster waits for the verdict a while (VerdictWaiters).
class RunDesk {
  public:
    RunDesk(const TicketKey& key, ScoreBoard& board, const NameRules& names, SubmissionQueue& queue,
            VerdictWaiters& waiters, WallClock clock, std::string replyTo);

    /// Whether a form is the desk's: a "StartRun", or an "AddScore" with a ticket or a replay.
    static bool takes(const Leaderboard::Form& form);
    /// Whether the form posts a run (its answer waits for a verifier).
    static bool postsRun(const Leaderboard::Form& form);
    /// The answer to a form that needs no storage (a "StartRun"), at once.
    std::optional<LeaderboardReply> answerAtOnce(const Leaderboard::Form& form);
    /// A run's post: the answer when it is known now (a refusal, busy, the verdict of the same
    /// post before), else nothing, and `done` hears the verdict later. Calls the storage.
    std::optional<LeaderboardReply> postRun(const Leaderboard::Form& form,
                                            std::function<void(LeaderboardReply)> done);

  private:
    const TicketKey& key_;
    ScoreBoard& board_;
    const NameRules& names_;
    SubmissionQueue& queue_;
    VerdictWaiters& waiters_;
    WallClock clock_;
    std::string replyTo_;
};

}  // namespace ch::server
