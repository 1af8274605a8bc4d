/*
 * Limits requests with one token bucket per client string, all guarded by one mutex. Tokens are
 * not added by a timer but computed from the elapsed time when a client calls again.
 */
#include "server/RateLimiter.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace ch::server {

namespace {
// Between sweeps of refilled buckets, in calls; keeps the table to the clients seen lately.
constexpr std::size_t kSweepEvery = 4096;
}  // namespace

// The burst is at least 1, since a request costs a whole token: at 0.5 a second a smaller cap
// would never let one through.
RateLimiter::RateLimiter(double perSecond)
    : perSecond_(std::max(0.0, perSecond)), burst_(std::max(1.0, perSecond)) {}

bool RateLimiter::allow(std::string_view client, Clock::time_point now) {
    if (perSecond_ <= 0.0) {
        return true;
    }
    std::lock_guard lock(mutex_);
    if (++callsSinceSweep_ >= kSweepEvery) {
        // Sweeping before the lookup keeps the reference taken below valid.
        forgetFullBuckets(now);
    }
    auto [it, fresh] = buckets_.try_emplace(std::string(client), Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - bucket.last).count();
        // At 5 a second, 0.4 seconds add 2 tokens, capped at burst_. A now earlier than last adds
        // nothing.
        bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, seconds) * perSecond_);
        bucket.last = std::max(bucket.last, now);
    }
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

void RateLimiter::forgetFullBuckets(Clock::time_point now) {
    callsSinceSweep_ = 0;
    // A bucket that has had time to refill is the same as no bucket at all.
    const auto refill = std::chrono::duration<double>(burst_ / perSecond_);
    std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.last >= refill; });
}

std::string RateLimiter::clientKey(const std::string& address) {
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1 && !IN6_IS_ADDR_V4MAPPED(&v6)) {
        // Clears the lower 64 bits, so 1:2:3:4:5:6:7:8 becomes "1:2:3:4::/64".
        std::memset(v6.s6_addr + 8, 0, 8);
        std::array<char, INET6_ADDRSTRLEN> text{};
        inet_ntop(AF_INET6, &v6, text.data(), text.size());
        return std::string(text.data()) + "/64";
    }
    return address;
}

}  // namespace ch::server
