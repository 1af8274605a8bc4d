/*
 * Compares what a verifier computed from a replay with what the poster claimed, and stores the
 * score when the two agree. judge() builds the job, has it verified, passes the answer to
 * refusal(), and writes to the board when that finds nothing wrong. Refused or stored, the verdict
 * is then recorded under the ticket's nonce and the post's hash, where RunDesk::postRun() finds it
 * for a repeated post.
 */
#include "server/RunJudge.h"

#include <cmath>

#include "server/ServerLog.h"
#include "server/VerdictWaiters.h"
#include "server/Verifier.h"

namespace ch::server {

namespace {

LeaderboardReply refused(std::string why) {
    return {403, "run refused: " + why, 0};
}

std::string seconds(double value) {
    return std::to_string(static_cast<long long>(std::llround(value))) + " s";
}

}  // namespace

RunJudge::RunJudge(ScoreBoard& board, ServerLog& log, const LeaderboardLimits& limits,
                   VerifyLimits verifyLimits, bool checkPlayedTime,
                   std::function<void(BoardId, const Standing&)> onStanding)
    : board_(board),
      log_(log),
      limits_(limits),
      verifyLimits_(verifyLimits),
      checkPlayedTime_(checkPlayedTime),
      onStanding_(std::move(onStanding)) {}

// For 600 s of play with one hold, the wall time must be at least 570 s (the clock slack of 30)
// and at most 600 * 1.25 + 120 + 600 = 1470 s.
bool RunJudge::fitsWallTime(double played, int holds, double wallSeconds) {
    return played <= maxPlayed(wallSeconds) &&
           wallSeconds <= played * (1.0 + kWallSlackShare) + kWallSlack + holds * kHoldAllowance;
}

LeaderboardReply RunJudge::refusal(const Submission& s, const VerifierAnswer& answer) {
    const double wall = static_cast<double>(s.posted - s.issued);
    if (!answer.ok) {
        // A failure of the verifier itself is logged for the operator, yet the poster is still
        // refused: a run that could not be played is not stored.
        if (answer.verifierFailed) {
            log_.failure("verifier failed", "score server: a run posted for \"" + s.claim.name +
                                                "\" is refused: " + answer.refusal);
        }
        return refused(answer.refusal);
    }
    if (!answer.seeded || answer.seed != s.seed) {
        return refused("the replay is of another course than its ticket's");
    }
    if (!answer.continues) {
        return refused("its ticket was used by another run");
    }
    // Compared as floats without rounding, so a replay that computes 1200.5 does not match a
    // posted 1200. Rounding is for the message alone.
    if (answer.score != static_cast<float>(s.score)) {
        return refused("the replay scores " + std::to_string(std::lround(answer.score)) + ", not " +
                       std::to_string(s.score));
    }
    if (checkPlayedTime_ && !fitsWallTime(answer.realSeconds, answer.holds, wall)) {
        return refused("its play of " + seconds(answer.realSeconds) +
                       " does not fit the time since its ticket, " + seconds(wall));
    }
    // Stands for "no refusal": judge() stores the score when the status is 200.
    return {};
}

LeaderboardReply RunJudge::judge(const Submission& s, Verifier& verifier,
                                 const std::function<void()>& stillAlive) {
    VerifyJob job;
    job.replay = s.replay;
    job.earlier = s.earlier;
    // The same bound that fitsWallTime() applies later, given to the verifier beforehand: a run
    // posted 600 s after its ticket may hold 630 s of play.
    job.maxPlayedSeconds = checkPlayedTime_ ? maxPlayed(static_cast<double>(s.posted - s.issued))
                                            : kLongestPlaySeconds;
    job.limits = verifyLimits_;
    const VerifierAnswer answer = verifier.verify(job, stillAlive);
    LeaderboardReply verdict = refusal(s, answer);
    if (verdict.status == 200) {
        const ClaimRules rules{true, s.posted, limits_.reclaimAfterSeconds};
        WriteResult<AddOutcome> result =
            board_.addRun(s.claim, s.board, s.score, s.replay, rules, Leaderboard::kRows);
        if (result.standing && onStanding_) {
            onStanding_(s.board, *result.standing);
        }
        // The storage's outcome replaces the passing reply, so the poster and the record get what
        // became of the score, not merely that the replay held.
        verdict = Leaderboard::addReply(result.outcome, limits_);
    }
    // Comes after addRun(): if that throws, no verdict is recorded and the submission can be
    // judged again.
    board_.recordVerdict(s.nonce, s.postHash, VerdictWaiters::encode(verdict));
    return verdict;
}

}  // namespace ch::server
