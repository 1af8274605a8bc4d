/*
 * Stretches one 64-bit seed into four state words, then advances them for each draw and reduces
 * the result to an integer range or a fraction. Both kinds of draw consume the same sequence, so
 * the order of calls decides the results.
 */
#include "platform/Random.h"

namespace ch {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

Random::Random(std::uint64_t s) {
    seed(s);
}

void Random::seed(std::uint64_t s) {
    for (auto& word : state_) {
        // Each call moves s on, so the four words differ and the state cannot come out all zeros.
        word = splitmix(s);
    }
}

void Random::setState(const State& state) {
    if (state != State{}) {
        state_ = state;
    }
}

// xoshiro256**: small, fast and the same on every platform, unlike the standard distributions.
std::uint64_t Random::next() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) {
        return lo;
    }
    // Widened before subtracting because hi - lo can overflow int. For range(-2, 3) the span is 5,
    // and a remainder of 4 returns 2.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // Rejection keeps the draw exactly uniform over the span.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do {
        r = next();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(r % span));
}

float Random::unit() {
    // The top 24 bits fit a float exactly, so the largest result, 16777215/16777216, never rounds
    // up to 1.
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace ch
