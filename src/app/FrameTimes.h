#pragma once

#include <cstdint>

#include "platform/Random.h"

namespace ch {

/// The real seconds of each headless frame: 1/60 s each, or, varied, a time drawn for every
/// frame uniformly between the shortest and the longest a real display gives (1/500 s to
/// 1/10 s) from the session's seed. Varied frames make the same sequence in every build, so a
/// session of them plays to the same state on the desktop and in the page; they stand for a
/// player's uneven frames where the fixed step would hide what differs between builds.
class FrameTimes {
  public:
    static constexpr float kFixed = 1.0f / 60.0f;
    static constexpr float kShortest = 1.0f / 500.0f;
    static constexpr float kLongest = 1.0f / 10.0f;

    FrameTimes(bool varied, std::uint64_t seed);

    /// The next frame's seconds.
    float next();

  private:
    bool varied_;
    Random dice_;
};

}  // namespace ch
