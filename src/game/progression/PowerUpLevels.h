#pragma once

#include <cstdint>

namespace ch {

// What a power-up's level (0 to 8, raised in the upgrade shop) gives in a run; the run and the
// shop's notes read them here.

/// Seconds of x2 speed (each score tick doubled) on the countdown bar, real seconds.
constexpr std::int32_t x2SpeedSeconds(std::int32_t level) {
    return level * 2 + 10;
}
/// Seconds of the double jump on the countdown bar, real seconds.
constexpr std::int32_t doubleJumpSeconds(std::int32_t level) {
    return level + 10;
}
/// Points each score tick adds while the jetpack flies.
constexpr std::int32_t jetpackTickPoints(std::int32_t level) {
    return level + 4;
}

}  // namespace ch
