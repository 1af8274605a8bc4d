/*
 * Answers decoded forms by checking their fields, calling the score board and turning the outcome
 * into a status and a short text. answerFromCopy serves a table request from text in memory; when
 * that text has aged, it marks the copy as being read again and returns nothing, and handle then
 * has to run with the same form, as its read or its storage error clears the mark. Rows that come
 * back from reads and writes pass through offer, which turns down older ones. Both copies are
 * shared under copyMutex_, which is not held during a storage call.
 */
#include "server/Leaderboard.h"

#include <optional>

#include "platform/protocol/UserName.h"
#include "server/NameRules.h"

#include "platform/protocol/Base64Url.h"
#include "server/ScoreRules.h"
#include "server/ServerLog.h"
#include "server/TicketKey.h"

namespace ch::server {

namespace {

constexpr double kSecondsADay = 24.0 * 3600.0;

const LeaderboardReply kBadScore{400, "score must be a whole number from 0 to 1000000000"};
const LeaderboardReply kBadKey{400, "key missing or not 16 to 256 bytes"};
const LeaderboardReply kNameHeld{403, "name held by another player"};
const LeaderboardReply kLookalike{403, "name too like one held by another player"};
// The last value is the Retry-After: the client may try again after one second.
const LeaderboardReply kUnavailable{503, "leaderboard unavailable", 1};

// Rows of Ann with 50 and Bob with 40 give "Ann,50,Bob,40"; no rows give an empty text. Nothing is
// escaped, so the text splits back into rows only while names hold no comma.
std::string tableText(const std::vector<ScoreRow>& rows) {
    std::string text;
    for (const ScoreRow& row : rows) {
        if (!text.empty()) {
            text += ',';
        }
        text += row.name;
        text += ',';
        text += std::to_string(row.score);
    }
    return text;
}

const LeaderboardReply kBadBoard{400, "board must be all or daily"};
const LeaderboardReply kUnplayedScore{
    403, "a score above 0 is taken only with its run's ticket and replay: update the game"};

}  // namespace

std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Each daily limit becomes a rate per second and a burst: 20 names a day come back at one every
// 4320 seconds, and up to 20 may be taken at once.
Leaderboard::Leaderboard(ScoreBoard& board, ServerLog& log, const NameRules& names,
                         const LeaderboardLimits& limits, WallClock clock)
    : board_(board),
      log_(log),
      names_(names),
      limits_(limits),
      clock_(std::move(clock)),
      namesByAddress_(limits.newNamesPerDay / kSecondsADay, limits.newNamesPerDay),
      namesByGroup_(limits.newNamesPerDayPerGroup / kSecondsADay, limits.newNamesPerDayPerGroup) {}

bool Leaderboard::writes(const Form& form) {
    const auto action = singleField(form, protocol::kActionField);
    return action == protocol::kAddScore || action == protocol::kDeleteScore;
}

std::optional<BoardId> Leaderboard::boardOf(const Form& form, std::int64_t now) {
    // The range tells a missing field, which means the all-time board, from one that singleField
    // gives no value for, which matches neither name below and is refused.
    const auto [first, last] = form.equal_range(std::string(protocol::kBoardField));
    if (first == last) {
        return BoardId{};
    }
    const auto named = singleField(form, protocol::kBoardField);
    if (named == protocol::kAllTimeBoard) {
        return BoardId{};
    }
    if (named == protocol::kDailyBoard) {
        return BoardId{dayOf(now)};
    }
    return std::nullopt;
}

// The caller must hold copyMutex_ for the call and for as long as it uses the pointer. The day
// only moves forward: with day 20000 kept, day 20001 empties the copy and starts anew, while a
// late answer for day 19999 gets nothing and so can't overwrite today's rows.
Leaderboard::Copy* Leaderboard::copyOf(BoardId board) {
    if (!board.daily()) {
        return &allTime_;
    }
    if (board.day < today_.day) {
        return nullptr;
    }
    if (board.day > today_.day) {
        today_ = Copy{};
        today_.day = board.day;
    }
    return &today_;
}

std::optional<LeaderboardReply> Leaderboard::answerFromCopy(const Form& form) {
    if (singleField(form, protocol::kActionField) != protocol::kGetScores) {
        return std::nullopt;
    }
    const auto board = boardOf(form, clock_());
    if (!board) {
        return kBadBoard;
    }
    // Only the pointer is taken under the lock. The string is copied for the reply afterwards, and
    // stays alive even if offer replaces it meanwhile.
    std::shared_ptr<const std::string> copy;
    {
        std::lock_guard lock(copyMutex_);
        Copy* kept = copyOf(*board);
        if (!kept) {
            return std::nullopt;
        }
        const auto age = Clock::now() - kept->takenAt;
        // At an age of 1500 ms the first request finds no mark, sets it and goes to the storage;
        // those after it still get the copy until 3000 ms. From then on requests go to the storage
        // even with the mark set, so a read that hangs can't keep old rows in use.
        if (kept->text &&
            (age < kCopyLifetime || (kept->refreshing && age < kCopyLifetime + kCopyGrace))) {
            copy = kept->text;
        } else {
            kept->refreshing = true;  // this request reads it again; the next ones take the copy
        }
    }
    if (!copy) {
        return std::nullopt;
    }
    return LeaderboardReply{200, *copy};
}

void Leaderboard::offer(BoardId board, const Standing& standing) {
    // The text is built before the lock is taken, to keep the time under it short.
    auto text = std::make_shared<const std::string>(tableText(standing.rows));
    std::lock_guard lock(copyMutex_);
    Copy* kept = copyOf(board);
    // An equal version is taken too: a read that found no change must still renew takenAt, or the
    // copy would stay expired. With version 7 held, a late version 6 is dropped.
    if (kept && (!kept->text || standing.version >= kept->version)) {
        kept->text = std::move(text);
        kept->version = standing.version;
        kept->takenAt = Clock::now();
    }
}

LeaderboardReply Leaderboard::handle(const Form& form, const ClientKeys& client) {
    const auto action = singleField(form, protocol::kActionField);
    if (!action) {
        return {400, "action missing"};
    }
    const auto board = boardOf(form, clock_());
    const bool reads = *action == protocol::kGetScores || *action == protocol::kGetRank ||
                       *action == protocol::kGetReplay;
    const StorageCall call = reads ? StorageCall::Read : StorageCall::Write;
    try {
        LeaderboardReply reply{400, "unknown action"};
        // Only reads need a board, and this check is what allows *board to be used below. A write
        // goes on whatever board the form names.
        if (reads && !board) {
            return kBadBoard;
        }
        if (*action == protocol::kGetScores) {
            reply = getScores(*board);
        } else if (*action == protocol::kGetRank) {
            reply = getRank(form, *board);
        } else if (*action == protocol::kGetReplay) {
            reply = getReplay(form, *board);
        } else if (*action == protocol::kAddScore) {
            reply = addScore(form, client);
        } else if (*action == protocol::kDeleteScore) {
            reply = deleteScore(form, client);
        } else {
            return reply;
        }
        log_.storageAnswered(call);
        return reply;
    } catch (const StorageError& error) {
        // The read that set the mark has failed, so the mark is cleared and the next request tries
        // the storage again instead of taking the aged copy for the rest of the grace time.
        if (*action == protocol::kGetScores) {
            std::lock_guard lock(copyMutex_);
            if (Copy* kept = copyOf(*board)) {
                kept->refreshing = false;
            }
        }
        // The error's own text goes to the log alone; the client gets a fixed reply.
        log_.storageFailed(call, error.what());
        return kUnavailable;
    }
}

LeaderboardReply Leaderboard::getScores(BoardId board) {
    Standing standing = board_.top(kRows, board);
    offer(board, standing);
    {
        // offer has released the mutex by now, so it is locked again. The mark is cleared even
        // when offer turned the rows down, since this read is over either way.
        std::lock_guard lock(copyMutex_);
        if (Copy* kept = copyOf(board)) {
            kept->refreshing = false;
        }
    }
    return {200, tableText(standing.rows)};
}

LeaderboardReply Leaderboard::getRank(const Form& form, BoardId board) {
    // The check gives either the reason for a refusal or the name to look up. A missing field is
    // checked as an empty name.
    const auto checked = names_.check(singleField(form, protocol::kUserNameField).value_or(""));
    if (const auto* refusal = std::get_if<std::string_view>(&checked)) {
        return {400, std::string(*refusal)};
    }
    const Rank rank = board_.rank(std::get<CheckedName>(checked).name, board);
    // Place 3 on a board of 120 is sent as "3,120".
    return {200, std::to_string(rank.place) + "," + std::to_string(rank.size)};
}

LeaderboardReply Leaderboard::getReplay(const Form& form, BoardId board) {
    const auto checked = names_.check(singleField(form, protocol::kUserNameField).value_or(""));
    if (const auto* refusal = std::get_if<std::string_view>(&checked)) {
        return {400, std::string(*refusal)};
    }
    const auto replay = board_.replay(std::get<CheckedName>(checked).name, board);
    if (!replay) {
        return {404, "no replay kept for that name on that board"};
    }
    // The replay is raw bytes, so it is encoded to travel in a text reply.
    return {200, protocol::Base64Url::encode(
                     {reinterpret_cast<const std::uint8_t*>(replay->data()), replay->size()})};
}

// Takes from both counts or from neither: when the address still has a name left but its group has
// none, the address gets its one back before the refusal.
bool Leaderboard::takeNewName(const ClientKeys& client) {
    const auto now = RateLimiter::Clock::now();
    if (namesByAddress_.take(client.address, 1, now) == 0) {
        return false;
    }
    if (namesByGroup_.take(client.group, 1, now) == 0) {
        namesByAddress_.giveBack(client.address, 1);
        return false;
    }
    return true;
}

void Leaderboard::giveBackNewName(const ClientKeys& client) {
    namesByAddress_.giveBack(client.address, 1);
    namesByGroup_.giveBack(client.group, 1);
}

LeaderboardReply Leaderboard::addScore(const Form& form, const ClientKeys& client) {
    const auto checked = names_.check(singleField(form, protocol::kUserNameField).value_or(""));
    if (const auto* refusal = std::get_if<std::string_view>(&checked)) {
        return {400, std::string(*refusal)};
    }
    const auto points = parseScore(singleField(form, protocol::kScoreField).value_or(""));
    if (!points) {
        return kBadScore;
    }
    const auto key = singleField(form, protocol::kKeyField).value_or("");
    if (!isValidKey(key)) {
        return kBadKey;
    }
    if (*points > 0 && !limits_.acceptUnverified) {
        return kUnplayedScore;
    }
    const auto& name = std::get<CheckedName>(checked);
    // A new name is taken from the day's share before the write, which alone knows whether the
    // name is new, and given back when it was not.
    const bool mayClaim = takeNewName(client);
    // A spent share does not end the post here, since a name already listed needs none. The board
    // learns of it through mayClaim and answers OverQuota where it matters.
    const ClaimRules rules{mayClaim, clock_(), limits_.reclaimAfterSeconds};
    WriteResult<AddOutcome> result;
    try {
        result = board_.addScore({name.name, name.skeleton, hashKey(key)}, *points, rules, kRows);
    } catch (const StorageError&) {
        // Nothing is known to have been claimed, so the share goes back before handle turns the
        // error into a 503.
        if (mayClaim) {
            giveBackNewName(client);
        }
        throw;
    }
    // Without the test of mayClaim, a post that took nothing would add to the client's share.
    if (mayClaim && result.outcome != AddOutcome::Added) {
        giveBackNewName(client);
    }
    if (result.standing) {
        // The empty BoardId is the all-time board; today's copy is not touched by a plain post.
        offer({}, *result.standing);
    }
    return addReply(result.outcome, limits_);
}

LeaderboardReply Leaderboard::addReply(AddOutcome outcome, const LeaderboardLimits& limits) {
    switch (outcome) {
        case AddOutcome::Added:
            return {200, "score added"};
        case AddOutcome::Raised:
            return {200, "score raised"};
        case AddOutcome::Kept:
            return {200, "score kept: the stored one is as high"};
        case AddOutcome::Lookalike:
            return kLookalike;
        case AddOutcome::OverQuota: {
            // The wait is a day divided by the tighter limit: 20 and 200 give 86400 / 20 = 4320
            // seconds. A limit of 0 means open, so it is replaced by a number large enough to lose
            // to the other: 0 and 200 give 432 seconds.
            const int perDay = std::max(
                1, std::min(limits.newNamesPerDay > 0 ? limits.newNamesPerDay : 1 << 20,
                            limits.newNamesPerDayPerGroup > 0 ? limits.newNamesPerDayPerGroup
                                                              : 1 << 20));
            return {429, "too many new names from your address today",
                    static_cast<int>(kSecondsADay) / perDay};
        }
        case AddOutcome::Refused:
            break;
    }
    return kNameHeld;
}

LeaderboardReply Leaderboard::deleteScore(const Form& form, const ClientKeys& client) {
    // The posted text is kept beside the checked name, because a name that the rules now refuse
    // may still be deleted if it is a plain user name. Its claim then has an empty skeleton.
    const std::string posted = singleField(form, protocol::kUserNameField).value_or("");
    const auto checked = names_.check(posted);
    NameClaim claim;
    if (const auto* name = std::get_if<CheckedName>(&checked)) {
        claim.name = name->name;
        claim.skeleton = name->skeleton;
    } else if (protocol::isPlainUserName(posted)) {
        claim.name = posted;  // a name kept before the rules: found by itself alone
    } else {
        return {400, std::string(std::get<std::string_view>(checked))};
    }
    const auto key = singleField(form, protocol::kKeyField).value_or("");
    if (!isValidKey(key)) {
        return kBadKey;
    }
    claim.keyHash = hashKey(key);
    const WriteResult<DeleteOutcome> result = board_.deleteScore(claim, kRows);
    if (result.standing) {
        // offer locks copyMutex_ itself, so it must come before the lock below: a thread can't
        // take a std::mutex twice.
        offer({}, *result.standing);
        // The name's rows on the days' boards went with it: today's copy is read again.
        std::lock_guard lock(copyMutex_);
        // Dropping the text is enough: without it answerFromCopy goes to the storage whatever
        // takenAt says, until offer fills it again.
        today_.text.reset();
    }
    switch (result.outcome) {
        case DeleteOutcome::Deleted:
            // A name given up makes room for one: a change of name (a delete, then a post)
            // costs nothing of the day's share, and the table still grows by no more than it.
            giveBackNewName(client);
            return {200, "name deleted"};
        // Deleting a name that is not there succeeds as well, but gives back no share, so
        // repeating a delete earns nothing more.
        case DeleteOutcome::Missing:
            return {200, "name not listed"};
        case DeleteOutcome::Refused:
            break;
    }
    return kNameHeld;
}

}  // namespace ch::server
