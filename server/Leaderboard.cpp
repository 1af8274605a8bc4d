#include "server/Leaderboard.h"

#include <optional>

#include "server/ScoreRules.h"

namespace ch::server {

namespace {

// The value of a field that must come once; nothing when absent or repeated.
std::optional<std::string> single(const std::multimap<std::string, std::string>& form,
                                  const std::string& name) {
    const auto [first, last] = form.equal_range(name);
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

Leaderboard::Leaderboard(ScoreBoard& board, LogSink log) : board_(board), log_(std::move(log)) {}

LeaderboardReply Leaderboard::handle(const std::multimap<std::string, std::string>& form) {
    const auto action = single(form, "action");
    if (!action) {
        return {400, "action missing"};
    }
    try {
        if (*action == "GetScores") {
            return getScores();
        }
        const auto name = single(form, "username");
        const auto key = single(form, "key");
        if (*action == "AddScore") {
            const auto score = single(form, "score");
            return addScore(name.value_or(""), score.value_or(""), key.value_or(""));
        }
        if (*action == "DeleteScore") {
            return deleteScore(name.value_or(""), key.value_or(""));
        }
    } catch (const StorageError& error) {
        log_(std::string("score server: ") + error.what());
        return {503, "leaderboard unavailable"};
    }
    return {400, "unknown action"};
}

LeaderboardReply Leaderboard::getScores() {
    std::string text;
    for (const ScoreRow& row : board_.top(kRows)) {
        if (!text.empty()) {
            text += ',';
        }
        text += row.name;
        text += ',';
        text += std::to_string(row.score);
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
    switch (board_.addScore(name, hashKey(key), *points)) {
        case AddOutcome::Added:
            return {200, "score added"};
        case AddOutcome::Raised:
            return {200, "score raised"};
        case AddOutcome::Kept:
            return {200, "score kept: the stored one is as high"};
        case AddOutcome::Refused:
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
    switch (board_.deleteScore(name, hashKey(key))) {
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
