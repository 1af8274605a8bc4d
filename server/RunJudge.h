#pragma once

#include <functional>

#include "server/Leaderboard.h"
#include "server/Submission.h"
#include "server/VerifyJob.h"

namespace ch::server {

class ServerLog;
class Verifier;

/// Judges a posted run by what its replay computes, and stores the score only when it holds:
/// the replay plays again to the posted score, on its ticket's course, within frame seconds a
/// real display gives, continuing the replay posted before with the same ticket, and its play
/// fits the wall time between the ticket and the post. The score and its replay go to the
/// ticket's board, and the verdict is kept for a later post of the same run.
class RunJudge {
  public:
    /// Play may fall short of the wall time between a ticket and its post by this much, and a
    /// fraction of itself: the course loads, the post travels (seconds).
    static constexpr double kWallSlack = 120.0;
    static constexpr double kWallSlackShare = 0.25;
    /// Each time the window held the game (hidden, without the focus) may add this much wall
    /// time to it (seconds): no frames run then, so the replay cannot tell how long.
    static constexpr double kHoldAllowance = 600.0;
    /// Play may exceed the wall time by this much: the player's and the server's clocks differ
    /// a little (seconds).
    static constexpr double kClockSlack = 30.0;

    /// `onStanding` hears the best rows of a board after a run changed them; without
    /// `checkPlayedTime` a run's play need not fit the wall time of its ticket.
    RunJudge(ScoreBoard& board, ServerLog& log, const LeaderboardLimits& limits,
             VerifyLimits verifyLimits, bool checkPlayedTime,
             std::function<void(BoardId, const Standing&)> onStanding = {});

    /// The verdict on a submission, its score stored when it holds. Throws StorageError when
    /// the storage fails (the submission is then to be judged again).
    LeaderboardReply judge(const Submission& submission, Verifier& verifier,
                           const std::function<void()>& stillAlive);

    /// The longest play a run posted `wallSeconds` after its ticket may hold.
    static double maxPlayed(double wallSeconds) { return wallSeconds + kClockSlack; }
    /// Whether play of `played` seconds with `holds` holds fits `wallSeconds` of wall time.
    static bool fitsWallTime(double played, int holds, double wallSeconds);

  private:
    LeaderboardReply refusal(const Submission& submission, const VerifierAnswer& answer);

    ScoreBoard& board_;
    ServerLog& log_;
    LeaderboardLimits limits_;
    VerifyLimits verifyLimits_;
    bool checkPlayedTime_;
    std::function<void(BoardId, const Standing&)> onStanding_;
};

}  // namespace ch::server
