#pragma once
// The rules of a user name that need no Unicode tables, so the game and the score server check
// them alike. The server adds its own on top (normalisation, invisible and lookalike names).

#include <string_view>

namespace ch::protocol {

/// 1 to kMaxUserNameBytes bytes of well-formed UTF-8 with no "," (which would split the
/// leaderboard's reply) and no control character (C0, DEL, C1).
bool isPlainUserName(std::string_view name);

}  // namespace ch::protocol
