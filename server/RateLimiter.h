#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ch::server {

/// A token bucket per key (a client address, a group of addresses): each key may take
/// `perSecond` tokens a second on average and up to `burst` at once. Requests take one token
/// each; bytes of file replies take one a byte; new names one a name. Safe to call from any
/// thread.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    /// 0 tokens a second lets everything through. A burst of 0 is one second's worth.
    explicit RateLimiter(double perSecond, double burst = 0.0);

    /// Takes a token from the key's bucket; false when it holds less than one.
    bool allow(std::string_view key, Clock::time_point now);
    /// Takes up to `wanted` whole tokens; gives how many it took (all of them when unlimited).
    std::size_t take(std::string_view key, std::size_t wanted, Clock::time_point now);
    /// Puts back tokens taken for something that did not happen.
    void giveBack(std::string_view key, std::size_t tokens);

    bool unlimited() const { return perSecond_ <= 0.0; }

    /// The key a client is counted under: its IPv4 address, or the /64 network of an IPv6
    /// address (one machine commonly holds a whole /64).
    static std::string clientKey(const std::string& address);

  private:
    struct Bucket {
        double tokens = 0.0;
        Clock::time_point last;
    };
    Bucket& refilled(std::string_view key, Clock::time_point now);
    void forgetFullBuckets(Clock::time_point now);

    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t callsSinceSweep_ = 0;
};

}  // namespace ch::server
