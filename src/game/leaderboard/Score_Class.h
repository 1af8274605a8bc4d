#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace ch {

/// One row of the leaderboard: its place, the user name and the score.
class Score_Class {
  public:
    Score_Class(std::int32_t rank, std::string username, float score)
        : _rank(rank), _username(std::move(username)), _score(score) {}

    std::int32_t _rank;
    std::string _username;
    float _score;
};

}  // namespace ch
