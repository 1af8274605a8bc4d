#pragma once
// UTF-8 as the game and the score server take it from outside (a server's replies, the keyboard,
// a posted form) and hand it on (labels, the log): well-formed sequences only, control
// characters told apart.

#include <cstddef>
#include <string>
#include <string_view>

namespace ch::utf8 {

/// Marks a malformed byte sequence in decoded text.
inline constexpr char32_t kReplacement = U'\uFFFD';

/// Length in bytes of the well-formed sequence that starts at byte `i` of `text` (1 to 4), with
/// its code point in `codePoint`; 0 when the bytes there are malformed (a stray continuation
/// byte, a cut-off sequence, an overlong form, a surrogate, a value past U+10FFFF).
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& codePoint);

/// A control character: C0 (below U+0020), DEL, or C1 (U+0080 to U+009F).
bool isControl(char32_t codePoint);

/// The code points of UTF-8 text; a malformed sequence becomes one U+FFFD per offending byte,
/// and decoding goes on after it.
std::u32string decode(std::string_view text);
/// The same into `out` (replaced), whose room is reused.
void decode(std::string_view text, std::u32string& out);

/// Text that is safe to show: control characters dropped, each malformed byte replaced by
/// U+FFFD, everything else as it was.
std::string printable(std::string_view text);

/// Text that is safe to print on one line of a log: well-formed text without control characters
/// stays as it is; a backslash becomes "\\", a newline, a return and a tab "\n", "\r" and "\t",
/// any other control character and each malformed byte "\xNN" (its bytes in hex).
std::string escaped(std::string_view text);

}  // namespace ch::utf8
