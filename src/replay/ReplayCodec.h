#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/protocol/LeaderboardProtocol.h"
#include "replay/RunReplay.h"

namespace ch {

/// Bounds of what a replay file may hold. The parser refuses anything beyond them before it
/// allocates for it; the defaults are the score server's.
struct ReplayLimits {
    /// The file as it travels, before inflating.
    std::size_t fileBytes = protocol::kMaxReplayBytes;
    /// The body after inflating.
    std::size_t bodyBytes = 4 * 1024 * 1024;
    /// Frames of one run: 2^20 is about 4.9 hours at 60 frames a second.
    std::uint32_t frames = 1u << 20;
};

/// The replay file (docs/REPLAY.md has the byte layout): a short plain header with the
/// simulation's stamp, then the body as one zlib stream. The body codes frames that repeat the
/// seconds before them with no inputs as one run, and pointer positions as steps from the event
/// before, so ten minutes of play take a few kilobytes.
///
/// decode() treats its bytes as hostile: sizes are checked before and after inflating, counts
/// before anything is allocated for them, and every field against its range; a file that does
/// not pass is refused with one line saying why.
class ReplayCodec {
  public:
    static constexpr std::uint8_t kFormatVersion = 1;
    /// The plain header: magic, format version, codec, stamp and the body's size.
    static constexpr std::size_t kHeaderBytes = 26;

    /// The file of `replay`; empty, with `error` set, when it holds what the format cannot (the
    /// ranges validate() checks).
    static std::vector<std::uint8_t> encode(const RunReplay& replay, std::string& error,
                                            const ReplayLimits& limits = {});
    static std::optional<RunReplay> decode(std::span<const std::uint8_t> file, std::string& error,
                                           const ReplayLimits& limits = {});
    /// The stamp of a file, read from its plain header without inflating anything (which build
    /// may judge it), or nothing when the header is not a replay's.
    static std::optional<SimulationStampBytes> stampOf(std::span<const std::uint8_t> file);

    /// Whether every field of `replay` is in its range and its lists add up (what decode()
    /// checks once it has parsed the body); `error` says what is not.
    static bool validate(const RunReplay& replay, std::string& error,
                         const ReplayLimits& limits = {});
};

}  // namespace ch
