#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ch::server {

/// A token bucket per client address: each address may send `perSecond` requests a second on
/// average and a burst of one second's worth at once. Safe to call from any thread.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    /// 0 requests a second lets everything through.
    explicit RateLimiter(double perSecond);

    /// Takes a token from the client's bucket; false when it is empty.
    bool allow(std::string_view client, Clock::time_point now);

    /// The key a client is counted under: its IPv4 address, or the /64 network of an IPv6
    /// address (one machine commonly holds a whole /64).
    static std::string clientKey(const std::string& address);

  private:
    struct Bucket {
        double tokens = 0.0;
        Clock::time_point last;
    };
    void forgetFullBuckets(Clock::time_point now);

    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t callsSinceSweep_ = 0;
};

}  // namespace ch::server
