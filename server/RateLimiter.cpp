/*
 * Keeps one token bucket per key and refills it lazily, from the time passed since its last use,
 * so no timer runs. Taking goes through refilled, which also sweeps the table now and then;
 * giveBack only touches a bucket that still exists. All buckets share one mutex, and an unlimited
 * limiter returns before reaching it.
 */
#include "server/RateLimiter.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ch::server {

namespace {
// Between sweeps of refilled buckets, in calls; keeps the table to the clients seen lately.
constexpr std::size_t kSweepEvery = 4096;
}  // namespace

// The default burst is at least 1: at 0.5 tokens a second a smaller bucket would never hold a
// whole token.
RateLimiter::RateLimiter(double perSecond, double burst)
    : perSecond_(std::max(0.0, perSecond)),
      burst_(burst > 0.0 ? burst : std::max(1.0, perSecond)) {}

RateLimiter::Bucket& RateLimiter::refilled(std::string_view key, Clock::time_point now) {
    // The caller holds mutex_. The sweep comes before the lookup, so it cannot erase the bucket
    // whose reference is returned.
    if (++callsSinceSweep_ >= kSweepEvery) {
        forgetFullBuckets(now);
    }
    auto [it, fresh] = buckets_.try_emplace(std::string(key), Bucket{burst_, now});
    Bucket& bucket = it->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - bucket.last).count();
        // With a burst of 10 and 2 tokens a second, 3 tokens become 8 after 2.5 seconds. A now
        // older than last adds nothing.
        bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, seconds) * perSecond_);
        bucket.last = std::max(bucket.last, now);
    }
    return bucket;
}

bool RateLimiter::allow(std::string_view key, Clock::time_point now) {
    return take(key, 1, now) == 1;
}

std::size_t RateLimiter::take(std::string_view key, std::size_t wanted, Clock::time_point now) {
    if (unlimited()) {
        return wanted;
    }
    std::lock_guard lock(mutex_);
    Bucket& bucket = refilled(key, now);
    // Only whole tokens go: 2.7 tokens with 5 wanted gives 2 and leaves 0.7 to build on.
    const auto taken =
        static_cast<std::size_t>(std::min(static_cast<double>(wanted), std::floor(bucket.tokens)));
    bucket.tokens -= static_cast<double>(taken);
    return taken;
}

void RateLimiter::giveBack(std::string_view key, std::size_t tokens) {
    if (unlimited() || tokens == 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    const auto found = buckets_.find(std::string(key));
    if (found != buckets_.end()) {
        found->second.tokens = std::min(burst_, found->second.tokens + static_cast<double>(tokens));
    }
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
        // Zeroing the low 8 bytes gives all addresses of a network one key. Mapped IPv4 addresses
        // skip this, as they differ only in those bytes and would all share one bucket.
        std::memset(v6.s6_addr + 8, 0, 8);
        std::array<char, INET6_ADDRSTRLEN> text{};
        inet_ntop(AF_INET6, &v6, text.data(), text.size());
        return std::string(text.data()) + "/64";
    }
    return address;
}

}  // namespace ch::server
