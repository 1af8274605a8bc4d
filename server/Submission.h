#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/ScoreBoard.h"

namespace ch::server {

/// A run's score posted with its ticket and replay, on its way to a verifier: what the server
/// checked at the post (the name as kept, the key's hash, the ticket) and what the verifier needs.
struct Submission {
    /// The ticket's nonce (hex) and a SHA-256 (hex) of the post (poster, name, score, replay):
    /// together they name the post.
    std::string nonce;
    std::string postHash;
    BoardId board;
    /// The ticket's course seed and issue time, and when the post came (seconds since 1970).
    std::uint64_t seed = 0;
    std::int64_t issued = 0;
    std::int64_t posted = 0;
    NameClaim claim;
    std::int64_t score = 0;
    /// The replay file, and the one posted before with the same ticket (which it must continue).
    std::string replay;
    std::string earlier;
    /// Where the verdict goes: the posting server's reply list ("" on the server's own queue).
    std::string replyTo;

    std::string id() const { return nonce + "." + postHash.substr(0, 16); }
    /// As the fields of a stream entry, and back (nothing when a field is missing or malformed).
    std::vector<std::pair<std::string, std::string>> fields() const;
    static std::optional<Submission> fromFields(const std::map<std::string, std::string>& fields);
};

}  // namespace ch::server
