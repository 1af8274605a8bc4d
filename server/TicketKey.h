#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/protocol/RunTicket.h"
#include "server/ScoreBoard.h"

namespace ch::server {

/// The server's secret for run tickets (protocol::RunTicket): it signs them (HMAC-SHA256 over
/// their first 34 bytes) and picks each day's course. Servers on one storage share it, so that a
/// ticket of one is good at all of them and they all lay the same course on a day.
class TicketKey {
  public:
    /// Bytes of the secret.
    static constexpr std::size_t kBytes = 32;
    /// How long a ticket is good for after it was issued (seconds): a run is hours at most.
    static constexpr std::int64_t kLifetime = 4 * 3600;
    /// How far a ticket's issue time may lie ahead of this server's clock (seconds): the clocks
    /// of servers sharing a key differ a little.
    static constexpr std::int64_t kClockSkew = 60;

    /// The key kept in `path` (64 hex digits), made there from the strong random source when the
    /// file does not exist yet, readable by the owner alone. Refuses a file others may read, or
    /// one that holds anything else; `why` says so.
    static std::optional<TicketKey> open(const std::string& path, std::string& why);
    /// A key of given bytes (tests).
    explicit TicketKey(const std::array<std::uint8_t, kBytes>& secret) : secret_(secret) {}

    /// A new ticket for `board` issued at `now`, as base64url (88 letters); empty when the
    /// strong random source fails.
    std::string issue(protocol::Board board, std::int64_t now) const;
    /// The ticket in `text` when it is one of this key's and good at `now`; else why not.
    std::variant<protocol::RunTicket, std::string> check(std::string_view text,
                                                         std::int64_t now) const;
    /// The course seed of a day (days since 1970, UTC): the same for every server of the key, and
    /// not to be guessed ahead without it.
    std::uint64_t daySeed(std::int64_t day) const;

  private:
    std::array<std::uint8_t, 32> sign(const protocol::RunTicket& ticket) const;
    std::array<std::uint8_t, 32> sign(const std::uint8_t* bytes, std::size_t size) const;

    std::array<std::uint8_t, kBytes> secret_;
};

/// The day (UTC) of a time in seconds since 1970.
std::int64_t dayOf(std::int64_t seconds);
/// The board a ticket's run is scored on: the all-time one, or its issue day's.
BoardId boardOf(const protocol::RunTicket& ticket);

}  // namespace ch::server
