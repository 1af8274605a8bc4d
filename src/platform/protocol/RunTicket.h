#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/protocol/LeaderboardProtocol.h"

namespace ch::protocol {

/// A run ticket, as the score server hands it out for "StartRun" and takes it back with the
/// run's "AddScore" (docs/REPLAY.md): the course's seed, the board, when it was issued, a nonce
/// and the server's HMAC-SHA256 over the rest. The game reads the board and the seed and sends
/// the ticket back as it came; only the server can check the signature.
struct RunTicket {
    static constexpr std::uint8_t kFormat = 1;
    /// All of it, and the part the signature covers.
    static constexpr std::size_t kBytes = 66;
    static constexpr std::size_t kSignedBytes = 34;

    Board board = Board::AllTime;
    std::uint64_t seed = 0;
    /// Unix seconds (UTC).
    std::uint64_t issued = 0;
    std::array<std::uint8_t, 16> nonce{};
    std::array<std::uint8_t, 32> mac{};

    std::array<std::uint8_t, kBytes> bytes() const;
    /// Its 88 letters of base64url.
    std::string text() const;
    /// The ticket `bytes` or `text` hold, or nothing when they are not one of this format.
    static std::optional<RunTicket> fromBytes(std::span<const std::uint8_t> bytes);
    static std::optional<RunTicket> fromText(std::string_view text);
};

}  // namespace ch::protocol
