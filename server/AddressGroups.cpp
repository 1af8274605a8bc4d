/*
 * Derives two keys from a client's address text: RateLimiter's own, and a network key made by
 * parsing the address, clearing the bits past the prefix and printing it with the prefix length.
 */
#include "server/AddressGroups.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "server/RateLimiter.h"

namespace ch::server {

namespace {

// Keeps the first `bits` bits of an address of `bytes` bytes and clears the rest.
void keepPrefix(unsigned char* address, int bytes, int bits) {
    for (int i = 0; i < bytes; ++i) {
        // With 20 bits, the third byte keeps 20 - 16 = 4: 0xFF00 >> 4 is 0xFF0, which the cast
        // cuts to the mask 0xF0.
        const int kept = std::clamp(bits - 8 * i, 0, 8);
        address[i] &= static_cast<unsigned char>(0xFF00 >> kept);
    }
}

}  // namespace

AddressGroups::AddressGroups(int v4Bits, int v6Bits)
    : v4Bits_(std::clamp(v4Bits, 0, 32)), v6Bits_(std::clamp(v6Bits, 0, 128)) {}

ClientKeys AddressGroups::keysOf(const std::string& address) const {
    // The group starts as the whole text and stays so when neither parse succeeds.
    ClientKeys keys{RateLimiter::clientKey(address), address};
    std::array<char, INET6_ADDRSTRLEN> text{};
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        // s_addr is in network byte order, so the leading bits come first in memory.
        keepPrefix(reinterpret_cast<unsigned char*>(&v4.s_addr), 4, v4Bits_);
        inet_ntop(AF_INET, &v4, text.data(), text.size());
        keys.group = std::string(text.data()) + "/" + std::to_string(v4Bits_);
    } else if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        keepPrefix(v6.s6_addr, 16, v6Bits_);
        inet_ntop(AF_INET6, &v6, text.data(), text.size());
        keys.group = std::string(text.data()) + "/" + std::to_string(v6Bits_);
    }
    return keys;
}

}  // namespace ch::server
