#pragma once

#include <cstdint>

namespace ch {

/// The engine's random generator: uniform integers from a seedable, platform-independent
/// sequence (the same seed gives the same draws on every machine).
class Random {
  public:
    explicit Random(std::uint64_t seed = 0x5eed);
    void seed(std::uint64_t seed);
    /// Uniform integer with lo <= n < hi; lo when hi <= lo.
    int range(int lo, int hi);
    /// Uniform float in [0, 1).
    float unit();

  private:
    std::uint64_t next();
    std::uint64_t state_[4];
};

}  // namespace ch
