#include "game/leaderboard/WhenStart.h"

#include "game/progression/StoreKeys.h"
#include "platform/Game.h"

namespace ch {

// The score server's protocol arrives with the leaderboard; until then the posts only log.
void WhenStart::onCreate() {}

Task WhenStart::ReportScore(std::string _username) {
    log("ReportScore " + _username);
    co_return;
}

Task WhenStart::GetScores() {
    co_return;
}

Task WhenStart::DeleteScore(std::string _username) {
    log("DeleteScore " + _username);
    co_return;
}

void WhenStart::AddScore(std::int32_t _value) {
    score += _value;
    write(game().store(), kScore, score);
}

}  // namespace ch
