#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/ScoreServer.h"

namespace ch::server {

class NameRules;
class RunDesk;
class RunJudge;
class ScoreBoard;
class ServerLog;
class SubmissionQueue;
class TicketKey;
class VerdictWaiters;
class VerifierPool;

/// The runs a server judges: the ticket key, the queue of posted runs (in memory on SQLite, a
/// Redis stream with Redis), the verifiers that take from it and the desk where runs come in.
/// A server has all of them; a verifier process (columnhop-scores --verifier) only the
/// verifiers, on the shared queue.
class RunService {
  public:
    /// The runs of a server: its desk over `board`, its verifiers, and the best rows of runs
    /// stored go to `leaderboard`'s copies. Nothing, and why, when the ticket key or the queue
    /// cannot be opened.
    static std::unique_ptr<RunService> forServer(const ServerOptions& options, ScoreBoard& board,
                                                 const NameRules& names, Leaderboard& leaderboard,
                                                 ServerLog& log, std::string& why);
    /// Verifiers alone, on the Redis queue of `options`, storing into that Redis.
    static std::unique_ptr<RunService> forVerifiers(const ServerOptions& options, ServerLog& log,
                                                    std::string& why);
    ~RunService();
    RunService(const RunService&) = delete;
    RunService& operator=(const RunService&) = delete;

    /// Where runs come in (servers only).
    RunDesk* desk() { return desk_.get(); }
    /// Lets the verifiers finish what they hold, stops them and tells every post still waiting
    /// that its run is being verified.
    void stop();

  private:
    RunService();
    /// The queue; a server that `posts` also hears the verdicts of its own submissions.
    bool openQueue(const ServerOptions& options, bool posts, ServerLog& log, std::string& why);
    void startVerifiers(const ServerOptions& options, ScoreBoard& board, Leaderboard* leaderboard,
                        ServerLog& log);

    std::unique_ptr<ScoreBoard> ownBoard_;
    std::unique_ptr<TicketKey> key_;
    std::unique_ptr<VerdictWaiters> waiters_;
    std::unique_ptr<SubmissionQueue> queue_;
    std::string replyTo_;
    std::unique_ptr<RunJudge> judge_;
    std::unique_ptr<VerifierPool> pool_;
    std::unique_ptr<RunDesk> desk_;
};

}  // namespace ch::server
