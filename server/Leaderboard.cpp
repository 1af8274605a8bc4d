#include "server/Leaderboard.h"

#include <optional>

#include "platform/protocol/UserName.h"
#include "server/NameRules.h"

#include "server/ScoreRules.h"
#include "server/ServerLog.h"

namespace ch::server {

namespace {

constexpr double kSecondsADay = 24.0 * 3600.0;

// The value of a field that must come once; nothing when absent or repeated.
std::optional<std::string> single(const std::multimap<std::string, std::string>& form,
                                  std::string_view name) {
    const auto [first, last] = form.equal_range(std::string(name));
    if (first == last || std::next(first) != last) {
        return std::nullopt;
    }
    return first->second;
}

const LeaderboardReply kBadScore{400, "score must be a whole number from 0 to 1000000000"};
const LeaderboardReply kBadKey{400, "key missing or not 16 to 256 bytes"};
const LeaderboardReply kNameHeld{403, "name held by another player"};
const LeaderboardReply kLookalike{403, "name too like one held by another player"};
const LeaderboardReply kUnavailable{503, "leaderboard unavailable", 1};

std::int64_t secondsSince1970() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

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

}  // namespace

Leaderboard::Leaderboard(ScoreBoard& board, ServerLog& log, const NameRules& names,
                         const LeaderboardLimits& limits)
    : board_(board),
      log_(log),
      names_(names),
      limits_(limits),
      namesByAddress_(limits.newNamesPerDay / kSecondsADay, limits.newNamesPerDay),
      namesByGroup_(limits.newNamesPerDayPerGroup / kSecondsADay, limits.newNamesPerDayPerGroup) {}

bool Leaderboard::writes(const Form& form) {
    const auto action = single(form, protocol::kActionField);
    return action == protocol::kAddScore || action == protocol::kDeleteScore;
}

std::optional<LeaderboardReply> Leaderboard::answerFromCopy(const Form& form) {
    if (single(form, protocol::kActionField) != protocol::kGetScores) {
        return std::nullopt;
    }
    std::shared_ptr<const std::string> copy;
    {
        std::lock_guard lock(copyMutex_);
        const auto age = Clock::now() - copyTakenAt_;
        if (copy_ && (age < kCopyLifetime || (refreshing_ && age < kCopyLifetime + kCopyGrace))) {
            copy = copy_;
        } else {
            refreshing_ = true;  // this request reads it again; the next ones take the copy
        }
    }
    if (!copy) {
        return std::nullopt;
    }
    return LeaderboardReply{200, *copy};
}

void Leaderboard::offer(const Standing& standing) {
    auto text = std::make_shared<const std::string>(tableText(standing.rows));
    std::lock_guard lock(copyMutex_);
    if (!copy_ || standing.version >= copyVersion_) {
        copy_ = std::move(text);
        copyVersion_ = standing.version;
        copyTakenAt_ = Clock::now();
    }
}

LeaderboardReply Leaderboard::handle(const Form& form, const ClientKeys& client) {
    const auto action = single(form, protocol::kActionField);
    if (!action) {
        return {400, "action missing"};
    }
    const bool reads = *action == protocol::kGetScores;
    const StorageCall call = reads ? StorageCall::Read : StorageCall::Write;
    try {
        LeaderboardReply reply{400, "unknown action"};
        if (reads) {
            reply = getScores();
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
        if (reads) {
            std::lock_guard lock(copyMutex_);
            refreshing_ = false;
        }
        log_.storageFailed(call, error.what());
        return kUnavailable;
    }
}

LeaderboardReply Leaderboard::getScores() {
    Standing standing = board_.top(kRows);
    offer(standing);
    {
        std::lock_guard lock(copyMutex_);
        refreshing_ = false;
    }
    return {200, tableText(standing.rows)};
}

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
    const auto checked = names_.check(single(form, protocol::kUserNameField).value_or(""));
    if (const auto* refusal = std::get_if<std::string_view>(&checked)) {
        return {400, std::string(*refusal)};
    }
    const auto points = parseScore(single(form, protocol::kScoreField).value_or(""));
    if (!points) {
        return kBadScore;
    }
    const auto key = single(form, protocol::kKeyField).value_or("");
    if (!isValidKey(key)) {
        return kBadKey;
    }
    const auto& name = std::get<CheckedName>(checked);
    // A new name is taken from the day's share before the write, which alone knows whether the
    // name is new, and given back when it was not.
    const bool mayClaim = takeNewName(client);
    const ClaimRules rules{mayClaim, secondsSince1970(), limits_.reclaimAfterSeconds};
    WriteResult<AddOutcome> result;
    try {
        result = board_.addScore({name.name, name.skeleton, hashKey(key)}, *points, rules, kRows);
    } catch (const StorageError&) {
        if (mayClaim) {
            giveBackNewName(client);
        }
        throw;
    }
    if (mayClaim && result.outcome != AddOutcome::Added) {
        giveBackNewName(client);
    }
    if (result.standing) {
        offer(*result.standing);
    }
    switch (result.outcome) {
        case AddOutcome::Added:
            return {200, "score added"};
        case AddOutcome::Raised:
            return {200, "score raised"};
        case AddOutcome::Kept:
            return {200, "score kept: the stored one is as high"};
        case AddOutcome::Lookalike:
            return kLookalike;
        case AddOutcome::OverQuota: {
            const int perDay = std::max(
                1, std::min(limits_.newNamesPerDay > 0 ? limits_.newNamesPerDay : 1 << 20,
                            limits_.newNamesPerDayPerGroup > 0 ? limits_.newNamesPerDayPerGroup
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
    const std::string posted = single(form, protocol::kUserNameField).value_or("");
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
    const auto key = single(form, protocol::kKeyField).value_or("");
    if (!isValidKey(key)) {
        return kBadKey;
    }
    claim.keyHash = hashKey(key);
    const WriteResult<DeleteOutcome> result = board_.deleteScore(claim, kRows);
    if (result.standing) {
        offer(*result.standing);
    }
    switch (result.outcome) {
        case DeleteOutcome::Deleted:
            // A name given up makes room for one: a change of name (a delete, then a post)
            // costs nothing of the day's share, and the table still grows by no more than it.
            giveBackNewName(client);
            return {200, "name deleted"};
        case DeleteOutcome::Missing:
            return {200, "name not listed"};
        case DeleteOutcome::Refused:
            break;
    }
    return kNameHeld;
}

}  // namespace ch::server
