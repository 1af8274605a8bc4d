#pragma once

#include <string>
#include <string_view>

namespace ch::utf8 {

/// Marks a malformed byte sequence in decoded text.
inline constexpr char32_t kReplacement = U'\uFFFD';

/// The code points of UTF-8 text. A malformed sequence (a stray continuation byte, a cut-off
/// sequence, an overlong form, a surrogate, a value past U+10FFFF) becomes one U+FFFD per
/// offending byte, and decoding goes on after it.
std::u32string decode(std::string_view text);

}  // namespace ch::utf8
