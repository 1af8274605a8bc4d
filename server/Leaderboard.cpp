/*
 * Turns a decoded form into a storage call and a reply, and keeps the last "GetScores" text in
 * memory. answerFromCopy serves that text without touching the storage; handle does the full work
 * and may block. The two share the copy and a write counter under copyMutex_, which is not held
 * during storage calls. A copy is usable only while the counter still equals the value it was
 * stored with.
 */
#include "server/Leaderboard.h"

#include <optional>

#include "server/ScoreRules.h"
#include "server/ServerLog.h"

namespace ch::server {

namespace {

// The value of a field that must come once; nothing when absent or repeated.
std::optional<std::string> single(const std::multimap<std::string, std::string>& form,
                                  const std::string& name) {
    const auto [first, last] = form.equal_range(name);
    // One match makes last the entry right after first; the emptiness test comes first because
    // next must not step past the end.
    if (first == last || std::next(first) != last) {
        return std::nullopt;
    }
    return first->second;
}

const LeaderboardReply kBadName{400,
                                "user name must be 1 to 32 bytes, without commas or "
                                "control characters"};
const LeaderboardReply kBadScore{400, "score must be a whole number from 0 to 1000000000"};
const LeaderboardReply kBadKey{400, "key missing or not 16 to 256 bytes"};
const LeaderboardReply kNameHeld{403, "name held by another player"};

}  // namespace

Leaderboard::Leaderboard(ScoreBoard& board, ServerLog& log) : board_(board), log_(log) {}

std::optional<LeaderboardReply> Leaderboard::answerFromCopy(const Form& form) {
    if (single(form, "action") != "GetScores") {
        return std::nullopt;
    }
    std::shared_ptr<const std::string> copy;
    {
        std::lock_guard lock(copyMutex_);
        // Both the counter and the age must fit: the counter catches writes made through this
        // object, the age bounds what it cannot see.
        if (copy_ && copyWrites_ == writes_ && Clock::now() - copyTakenAt_ < kCopyLifetime) {
            copy = copy_;
        }
    }
    if (!copy) {
        return std::nullopt;
    }
    // The text is duplicated after the lock is released; the shared pointer keeps it alive even if
    // getScores replaces copy_ meanwhile.
    return LeaderboardReply{200, *copy};
}

LeaderboardReply Leaderboard::handle(const Form& form) {
    const auto action = single(form, "action");
    if (!action) {
        return {400, "action missing"};
    }
    try {
        LeaderboardReply reply{400, "unknown action"};
        if (*action == "GetScores") {
            reply = getScores();
        } else if (*action == "AddScore" || *action == "DeleteScore") {
            const auto name = single(form, "username");
            const auto key = single(form, "key");
            // Counted before the write begins, so that a copy read while it runs is not kept.
            {
                std::lock_guard lock(copyMutex_);
                ++writes_;
            }
            if (*action == "AddScore") {
                const auto score = single(form, "score");
                // A missing or repeated field goes on as empty text, leaving the refusal to the
                // checks in addScore.
                reply = addScore(name.value_or(""), score.value_or(""), key.value_or(""));
            } else {
                reply = deleteScore(name.value_or(""), key.value_or(""));
            }
            std::lock_guard lock(copyMutex_);
            // The second count retires a copy read during the write. With writes_ at 4, the write
            // makes it 5, a concurrent getScores may store a copy marked 5, and this step makes it
            // 6, so that copy no longer matches.
            ++writes_;
        }
        return reply;
    } catch (const StorageError& error) {
        log_.storageFailed(error.what());
        return {503, "leaderboard unavailable"};
    }
}

LeaderboardReply Leaderboard::getScores() {
    std::uint64_t writesBefore = 0;
    {
        std::lock_guard lock(copyMutex_);
        // Sampled before the storage is read, so that a write starting during the read shows up as
        // a difference below.
        writesBefore = writes_;
    }
    const std::vector<ScoreRow> rows = board_.top(kRows);
    log_.storageAnswered();
    std::string text;
    for (const ScoreRow& row : rows) {
        // The comma goes before each row but the first, giving "ann,50,bob,40"; no rows give an
        // empty text with status 200.
        if (!text.empty()) {
            text += ',';
        }
        text += row.name;
        text += ',';
        text += std::to_string(row.score);
    }
    std::lock_guard lock(copyMutex_);
    if (writes_ == writesBefore) {
        copy_ = std::make_shared<const std::string>(text);
        copyWrites_ = writesBefore;
        copyTakenAt_ = Clock::now();
    }
    return {200, std::move(text)};
}

LeaderboardReply Leaderboard::addScore(const std::string& name, const std::string& score,
                                       const std::string& key) {
    if (!isValidUserName(name)) {
        return kBadName;
    }
    const auto points = parseScore(score);
    if (!points) {
        return kBadScore;
    }
    if (!isValidKey(key)) {
        return kBadKey;
    }
    // Reached only once all three fields have passed, and the board receives the key's hash, never
    // the key. A StorageError thrown here skips storageAnswered and becomes the 503 in handle.
    const AddOutcome outcome = board_.addScore(name, hashKey(key), *points);
    log_.storageAnswered();
    switch (outcome) {
        case AddOutcome::Added:
            return {200, "score added"};
        case AddOutcome::Raised:
            return {200, "score raised"};
        case AddOutcome::Kept:
            return {200, "score kept: the stored one is as high"};
        case AddOutcome::Refused:
            // Leaves the switch for the 403 below.
            break;
    }
    return kNameHeld;
}

LeaderboardReply Leaderboard::deleteScore(const std::string& name, const std::string& key) {
    if (!isValidUserName(name)) {
        return kBadName;
    }
    if (!isValidKey(key)) {
        return kBadKey;
    }
    const DeleteOutcome outcome = board_.deleteScore(name, hashKey(key));
    log_.storageAnswered();
    switch (outcome) {
        case DeleteOutcome::Deleted:
            return {200, "name deleted"};
        case DeleteOutcome::Missing:
            return {200, "name not listed"};
        case DeleteOutcome::Refused:
            break;
    }
    return kNameHeld;
}

}  // namespace ch::server
