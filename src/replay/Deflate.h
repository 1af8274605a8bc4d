#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ch {

/// zlib streams (RFC 1950): made at the best compression, and taken apart under a bound given
/// beforehand, so hostile bytes cannot make it inflate more than the caller allowed.
class Deflate {
  public:
    static std::vector<std::uint8_t> compress(std::span<const std::uint8_t> data);
    /// The bytes of `stream`, which must be exactly one zlib stream (nothing after its end)
    /// that inflates to exactly `size` bytes; nothing when it is damaged, inflates to more or
    /// fewer, or goes on after its end. Never allocates more than `size` bytes.
    static std::optional<std::vector<std::uint8_t>> inflate(std::span<const std::uint8_t> stream,
                                                            std::size_t size);
};

}  // namespace ch
