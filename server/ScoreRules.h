#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/protocol/LeaderboardProtocol.h"

namespace ch::server {

/// The score as the game posts it, a float in the general number format ("57", "57.0",
/// "1E+09"): it must be finite, whole and from 0 to protocol::kMaxScore. Anything else gives
/// nothing.
std::optional<std::int64_t> parseScore(std::string_view text);

/// An install's key of acceptable length.
bool isValidKey(std::string_view key);

/// The fields of an application/x-www-form-urlencoded body, as a browser's form encoder meant
/// them: fields split at "&", a name from its value at the first "=" (a raw "=" later on is part
/// of the value), "+" a space, "%XX" a byte; an escape that is not one stays as it is. Every field
/// is kept, so a repeated one can be told from a single one; empty pieces are skipped.
std::multimap<std::string, std::string> parseFormBody(std::string_view body);

/// The value of a hexadecimal digit ("0" to "9", "a" to "f" in either case), -1 for any other.
int hexDigitValue(char c);

/// The SHA-256 of a key as 64 lower-case hex digits; only this is ever stored.
std::string hashKey(std::string_view key);

/// Bytes as lower-case hex digits, and the SHA-256 of bytes that way.
std::string hexOf(std::span<const std::uint8_t> bytes);
std::string sha256Hex(std::string_view bytes);

/// The value of a form's field that must come once; nothing when absent or repeated.
std::optional<std::string> singleField(const std::multimap<std::string, std::string>& form,
                                       std::string_view name);

}  // namespace ch::server
