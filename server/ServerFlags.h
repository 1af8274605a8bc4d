#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "server/ScoreServer.h"

namespace ch::server {

/// What the command line of columnhop-scores asks for.
struct ServerFlags {
    ServerOptions options;
    bool help = false;
    /// Run verifiers alone, on the Redis queue, and serve nothing.
    bool verifier = false;
    /// Be a verifier process of a server (the server starts it so).
    bool verifierChild = false;
};

/// Reads the flags (without the program name). Gives the options, or one line naming the flag
/// that is wrong.
std::variant<ServerFlags, std::string> parseServerFlags(std::span<const std::string_view> args);

/// The --help text.
std::string serverUsage();

}  // namespace ch::server
