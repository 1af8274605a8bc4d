#include "app/FrameTimes.h"

namespace ch {

namespace {
// The frames' own stream, apart from the bot's and the game's draws from the same seed.
constexpr std::uint64_t kStream = 0xF4A3E5D1C0FFEE01ull;
}  // namespace

FrameTimes::FrameTimes(bool varied, std::uint64_t seed) : varied_(varied), dice_(seed ^ kStream) {}

float FrameTimes::next() {
    if (!varied_) {
        return kFixed;
    }
    return kShortest + dice_.unit() * (kLongest - kShortest);
}

}  // namespace ch
