#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "replay/ReplayPlayer.h"

namespace ch {

/// The command line's replay tools, which need no game session (no store, no score server):
/// --verify-replay and --replay with --headless. Both make the scenes' assets as the game does
/// (from the cache file beside the save when there is one).
class ReplayCommands {
  public:
    /// Verifies every file of `options.verifyPaths` and prints one JSON line per file on `out`;
    /// 0 when every one was verified, 1 when one was refused or unreadable.
    static int verify(const Options& options, std::ostream& out);
    /// Plays `options.replayPath` headless to its end and prints its line (endingLine); 2 when
    /// it is no replay of this build.
    static int playHeadless(const Options& options, std::ostream& out);

    /// "replay: score S, state hash H after N frames".
    static std::string endingLine(const ReplayPlayer::Ending& ending);
    /// A file's bytes, at most `limit` + 1 of them (so a file over the limit reads as one).
    static bool readFile(const std::string& path, std::size_t limit,
                         std::vector<std::uint8_t>& bytes);
};

}  // namespace ch
