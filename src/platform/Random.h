#pragma once

#include <array>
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

    /// The whole state of the sequence: the generator given it back draws what this one would
    /// have drawn next (a replay's course goes on from it). Never all zeros.
    using State = std::array<std::uint64_t, 4>;
    const State& state() const { return state_; }
    /// Takes `state` on, unless it is all zeros (a state the sequence never has).
    void setState(const State& state);

  private:
    std::uint64_t next();
    State state_;
};

}  // namespace ch
