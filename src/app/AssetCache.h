#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "content/assets/GameAssets.h"
#include "engine/log/EngineLog.h"
#include "engine/store/CacheFile.h"

namespace ch {

/// Keeps what GameAssets paints and synthesises (about a fifth of a second of work) in one cache
/// file, so that only the first start pays for it. The file's key is a hash of the code that
/// makes the assets and of the compiler that built it (worked out by the build), so a game built
/// from changed painting code, or another compiler's, makes them afresh.
class AssetCache {
  public:
    static constexpr const char* kFileName = "assets.cache";

    /// The key of this build's assets.
    static std::uint64_t key();
    static std::vector<std::uint8_t> encode(const GameAssets::Made& made);
    /// What encode() wrote, or nothing when the bytes do not hold the assets' shape.
    static std::optional<GameAssets::Made> decode(std::span<const std::uint8_t> bytes);

    /// The assets from `folder`'s cache file; made afresh (and the file written) when it is
    /// missing, stale or damaged. An empty folder means no cache. A file that cannot be written
    /// costs one log line, and the game goes on with what it made. `found` (if given) hears what
    /// the file was, `refused` whether the folder did not take the file written anew. Without a
    /// folder, where the platform lets them wait (`assetsCanWait`), what the main menu does not
    /// show by `shows` is left for later (GameAssets::make).
    static GameAssets::Made load(const std::filesystem::path& folder, EngineLog& log,
                                 CacheFile::Status* found = nullptr, bool* refused = nullptr,
                                 const GameAssets::MenuShows& shows = {});
};

}  // namespace ch
