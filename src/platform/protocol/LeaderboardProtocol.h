#pragma once
// What the game and the score server agree on about the leaderboard's requests: the one path,
// the form's fields and the sizes either side keeps to. The server refuses what goes past them;
// the game keeps what it sends inside them.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ch::protocol {

/// The one path of the leaderboard.
inline constexpr std::string_view kLeaderboardPath = "/LeaderBoard.php";

/// The form's field names and the three actions.
inline constexpr std::string_view kActionField = "action";
inline constexpr std::string_view kUserNameField = "username";
inline constexpr std::string_view kScoreField = "score";
inline constexpr std::string_view kKeyField = "key";
inline constexpr std::string_view kAddScore = "AddScore";
inline constexpr std::string_view kGetScores = "GetScores";
inline constexpr std::string_view kDeleteScore = "DeleteScore";

/// What fair play added (docs/REPLAY.md): the run tickets, the replays posted with a score, the
/// boards, the replays kept for watching and a name's place.
inline constexpr std::string_view kStartRun = "StartRun";
inline constexpr std::string_view kGetReplay = "GetReplay";
inline constexpr std::string_view kGetRank = "GetRank";
inline constexpr std::string_view kBoardField = "board";
inline constexpr std::string_view kTicketField = "ticket";
inline constexpr std::string_view kReplayField = "replay";
/// The boards: all-time, and today's (UTC).
enum class Board { AllTime, Daily };
inline constexpr std::string_view kAllTimeBoard = "all";
inline constexpr std::string_view kDailyBoard = "daily";
constexpr std::string_view boardName(Board board) {
    return board == Board::Daily ? kDailyBoard : kAllTimeBoard;
}
/// Largest replay file, in bytes (before base64url), and the largest "AddScore" body that
/// carries one; every other request stays within kMaxBodyBytes.
inline constexpr std::size_t kMaxReplayBytes = 64 * 1024;
inline constexpr std::size_t kMaxAddScoreBodyBytes = 96 * 1024;

/// Longest user name, in bytes of UTF-8: sixteen Turkish letters fit.
inline constexpr std::size_t kMaxUserNameBytes = 32;
/// Highest score the leaderboard takes (points).
inline constexpr std::int64_t kMaxScore = 1'000'000'000;
/// Lengths of an install's key, in bytes: long enough not to be guessed, short enough to hash
/// cheaply.
inline constexpr std::size_t kMinKeyBytes = 16;
inline constexpr std::size_t kMaxKeyBytes = 256;

/// Largest request body, in bytes: the form of any action fits many times over.
inline constexpr std::size_t kMaxBodyBytes = 4096;
/// How a body longer than kMaxBodyBytes must start: the game sends the action first, so the
/// server knows from the first bytes whether a long body is an "AddScore" (with a replay).
inline constexpr std::string_view kRunBodyStart = "action=AddScore&";
/// Largest request line plus header fields, in bytes.
inline constexpr std::size_t kMaxHeadBytes = 8192;
/// Most header fields in one request.
inline constexpr std::size_t kMaxHeaderFields = 64;

/// How many rows "GetScores" gives.
inline constexpr int kTableRows = 10;

}  // namespace ch::protocol
