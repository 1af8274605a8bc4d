#pragma once

#include <string>

namespace ch::server {

/// Who sent a request, as the limits count it: the client's own key (an IPv4 address, an IPv6
/// /64, which one machine commonly holds whole) and its group's.
struct ClientKeys {
    std::string address;
    std::string group;
};

/// Groups of neighbouring addresses, counted together so that a neighbourhood (a cloud's range,
/// a botnet's subnet) cannot take more than a group's share however many addresses it holds:
/// IPv4 addresses by their first `v4Bits` bits (a /24), IPv6 by their first `v6Bits` (a /48, a
/// site's usual allocation).
class AddressGroups {
  public:
    explicit AddressGroups(int v4Bits = 24, int v6Bits = 48);

    /// The keys of a numeric address (an IPv4 address mapped into IPv6 counts as IPv4); any
    /// other text is its own key and group.
    ClientKeys keysOf(const std::string& address) const;

  private:
    int v4Bits_;
    int v6Bits_;
};

}  // namespace ch::server
