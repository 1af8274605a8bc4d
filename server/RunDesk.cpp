/*
 * Answers the forms that start or post a run, and turns an acceptable post into a Submission for
 * the verifiers. takes() and postsRun() sort the forms, answerAtOnce() issues tickets and
 * postRun() handles the posts. A post passes the checks on its own fields first, then the queue's
 * load, then the claim on its ticket in the storage, so a malformed one reaches neither queue nor
 * storage. A reply returned by postRun() is the whole answer; an empty return means that `done`
 * was handed to the waiters.
 */
#include "server/RunDesk.h"

#include <span>

#include "platform/protocol/Base64Url.h"
#include "platform/protocol/LeaderboardProtocol.h"
#include "replay/ReplayCodec.h"
#include "replay/SimulationStamp.h"
#include "server/NameRules.h"
#include "server/ScoreRules.h"
#include "server/Submission.h"
#include "server/SubmissionQueue.h"
#include "server/TicketKey.h"
#include "server/VerdictWaiters.h"

namespace ch::server {

namespace {

// Given in two ways by postRun(): returned before the ticket is claimed, or sent through the
// waiters when the queue turns the run away after the claim.
const LeaderboardReply kBusy{503, "the verifiers are busy: try again", 5};

bool has(const Leaderboard::Form& form, std::string_view field) {
    return form.count(std::string(field)) > 0;
}

LeaderboardReply refused(std::string why) {
    return {403, "run refused: " + std::move(why), 0};
}

}  // namespace

RunDesk::RunDesk(const TicketKey& key, ScoreBoard& board, const NameRules& names,
                 SubmissionQueue& queue, VerdictWaiters& waiters, WallClock clock,
                 std::string replyTo)
    : key_(key),
      board_(board),
      names_(names),
      queue_(queue),
      waiters_(waiters),
      clock_(std::move(clock)),
      replyTo_(std::move(replyTo)) {}

// Either field is enough: an "AddScore" with a ticket but no replay counts as a run too, and gets
// the 400 of postRun() for the missing half.
bool RunDesk::postsRun(const Leaderboard::Form& form) {
    return singleField(form, protocol::kActionField) == protocol::kAddScore &&
           (has(form, protocol::kTicketField) || has(form, protocol::kReplayField));
}

bool RunDesk::takes(const Leaderboard::Form& form) {
    return singleField(form, protocol::kActionField) == protocol::kStartRun || postsRun(form);
}

std::optional<LeaderboardReply> RunDesk::answerAtOnce(const Leaderboard::Form& form) {
    if (singleField(form, protocol::kActionField) != protocol::kStartRun) {
        return std::nullopt;
    }
    // When singleField() gives no value, has() decides: a form without the field means the
    // all-time board, while one that does hold it falls to the empty text and gets the 400 below.
    const auto board =
        singleField(form, protocol::kBoardField)
            .value_or(has(form, protocol::kBoardField) ? "" : std::string(protocol::kAllTimeBoard));
    if (board != protocol::kAllTimeBoard && board != protocol::kDailyBoard) {
        return LeaderboardReply{400, "board must be all or daily"};
    }
    const std::string ticket = key_.issue(
        board == protocol::kDailyBoard ? protocol::Board::Daily : protocol::Board::AllTime,
        clock_());
    if (ticket.empty()) {
        return LeaderboardReply{503, "no ticket can be made now", 1};
    }
    return LeaderboardReply{200, ticket};
}

std::optional<LeaderboardReply> RunDesk::postRun(const Leaderboard::Form& form,
                                                 std::function<void(LeaderboardReply)> done) {
    const auto checked = names_.check(singleField(form, protocol::kUserNameField).value_or(""));
    if (const auto* refusal = std::get_if<std::string_view>(&checked)) {
        return LeaderboardReply{400, std::string(*refusal)};
    }
    const auto score = parseScore(singleField(form, protocol::kScoreField).value_or(""));
    if (!score) {
        return LeaderboardReply{400, "score must be a whole number from 0 to 1000000000"};
    }
    const auto key = singleField(form, protocol::kKeyField).value_or("");
    if (!isValidKey(key)) {
        return LeaderboardReply{400, "key missing or not 16 to 256 bytes"};
    }
    const auto ticketText = singleField(form, protocol::kTicketField);
    const auto replayText = singleField(form, protocol::kReplayField);
    if (!ticketText || !replayText) {
        return LeaderboardReply{400, "a run is posted with one ticket and one replay"};
    }
    // One reading of the clock serves the ticket's check, the submission's posted time and the
    // claim, so the three cannot disagree.
    const std::int64_t now = clock_();
    const auto ticket = key_.check(*ticketText, now);
    if (const auto* why = std::get_if<std::string>(&ticket)) {
        return refused(*why);
    }
    // Text that does not decode and a file without a stamp end in the same 400. Just the stamp is
    // looked at here; what the replay plays is left to the verifier.
    const auto file = protocol::Base64Url::decode(*replayText, protocol::kMaxReplayBytes);
    const auto stamp = file ? ReplayCodec::stampOf(*file) : std::nullopt;
    if (!stamp) {
        return LeaderboardReply{400,
                                "the replay must be a replay file of at most 64 KiB in base64url"};
    }
    if (*stamp != simulationStamp()) {
        return refused("this server plays the replays of build " + stampText(simulationStamp()) +
                       ", not of " + stampText(*stamp));
    }
    // Asked before claimRun(), so that a run turned away here leaves no claim on its ticket and
    // can be posted again unchanged.
    if (queue_.busy()) {
        return kBusy;
    }
    const protocol::RunTicket& run = std::get<protocol::RunTicket>(ticket);
    const CheckedName& name = std::get<CheckedName>(checked);
    Submission submission;
    submission.nonce = hexOf(run.nonce);
    // The decoded bytes, not the base64url text, go to the verifier and into the hash below.
    submission.replay.assign(file->begin(), file->end());
    submission.claim = {name.name, name.skeleton, hashKey(key)};
    submission.score = *score;
    // Tells a repeat of a post from another use of its ticket: a change of key, name, score or
    // replay changes the hash. The name is the one the name rules gave back, which is also the one
    // stored.
    submission.postHash = sha256Hex(submission.claim.keyHash + "\n" + submission.claim.name + "\n" +
                                    std::to_string(submission.score) + "\n" + submission.replay);
    submission.board = boardOf(run);
    submission.seed = run.seed;
    submission.issued = static_cast<std::int64_t>(run.issued);
    submission.posted = now;
    submission.replyTo = replyTo_;
    const std::string id = submission.id();

    const RunRecord record =
        board_.claimRun({submission.nonce, submission.issued + TicketKey::kLifetime, now,
                         submission.claim.keyHash, submission.postHash, submission.replay});
    if (record.kind == RunRecord::Kind::Foreign) {
        return refused("its ticket was used by another run");
    }
    if (record.kind == RunRecord::Kind::Same) {
        // The same post again: its verdict when there is one; else it waits with the first,
        // or, when that one is not waiting here (another server took it, or this one lost it),
        // it is queued again (judging a run twice stores nothing twice).
        if (const auto verdict = VerdictWaiters::decode(record.verdict)) {
            return *verdict;
        }
        // The first post is still waiting in this process, so this one joins it under the same id
        // and nothing is queued twice.
        if (waiters_.waiting(id)) {
            waiters_.wait(id, std::move(done));
            return std::nullopt;
        }
    }
    // The run recorded before goes along, so that the verifier can tell whether this replay
    // continues it; RunJudge::refusal() turns it away if not.
    if (record.kind == RunRecord::Kind::Next) {
        submission.earlier = record.earlier;
    }
    // Waiting before it is queued: a quick verifier's verdict must find its poster.
    waiters_.wait(id, std::move(done));
    // `done` has been moved into the waiters by now, so the busy answer goes through them and the
    // return stays empty.
    if (queue_.put(submission) == SubmissionQueue::Put::Busy) {
        waiters_.complete(id, kBusy);
    }
    return std::nullopt;
}

}  // namespace ch::server
