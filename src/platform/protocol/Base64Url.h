#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ch::protocol {

/// The URL and file name safe base64 of RFC 4648 (section 5: "-" and "_", no padding): what a
/// replay or a run ticket is in a form field, where these letters need no percent-escape.
class Base64Url {
  public:
    static std::string encode(std::span<const std::uint8_t> bytes);
    /// The bytes of `text`, or nothing when it holds another letter, padding, a length no
    /// encoding has, bits set past the last byte (only the one canonical text decodes), or
    /// would decode to more than `maxBytes`.
    static std::optional<std::vector<std::uint8_t>> decode(std::string_view text,
                                                           std::size_t maxBytes);
};

}  // namespace ch::protocol
