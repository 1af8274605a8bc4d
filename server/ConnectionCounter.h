#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ch::server {

/// Counts the open connections, in all and per client, so that one client cannot take them
/// all. Safe to call from any thread.
class ConnectionCounter {
  public:
    enum class Verdict {
        Open,         ///< counted; give it back with close()
        AddressFull,  ///< this client has its share open already
        ServerFull,   ///< the server has its most open already
    };

    /// `perAddress` and `total` of 0 or less leave that side unbounded.
    ConnectionCounter(int perAddress, int total);

    /// Counts one more connection of `client`; `exempt` skips the per-client share (the trusted
    /// proxy carries many clients).
    Verdict open(const std::string& client, bool exempt);
    /// Gives back a connection that open() counted.
    void close(const std::string& client, bool exempt);

    std::size_t total() const;

  private:
    int perAddress_;
    int total_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, int> byClient_;
    int open_ = 0;
};

}  // namespace ch::server
