#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ch {

/// A file of bytes the game can always make again (painted textures, synthesised sounds,
/// rasterised glyphs), kept so that the next start need not. The file carries the key it was
/// made for (a hash of everything that made the bytes: the maker's version and inputs) and a
/// checksum of the bytes, so a stale file, a file cut short or a damaged one is never trusted:
/// the caller makes the bytes again and writes them anew. Writing goes to a temporary file beside
/// it, renamed over the old one only once complete, so a kill or a full disk leaves the old
/// file or none, never half of one.
class CacheFile {
  public:
    enum class Status {
        Hit,      ///< the bytes, as written for this key
        Missing,  ///< no file (or none that can be opened)
        Stale,    ///< written for another key
        Damaged,  ///< not a cache file, cut short, or bytes changed since writing
    };
    struct Read {
        Status status = Status::Missing;
        std::vector<std::uint8_t> bytes;  ///< filled on a hit only
    };

    /// Room a write leaves free on the disk at the least (bytes): what the save may still need.
    static constexpr std::uintmax_t kKeepFree = 64u << 20;

    CacheFile(std::filesystem::path path, std::uint64_t key) : path_(std::move(path)), key_(key) {}

    const std::filesystem::path& path() const { return path_; }
    Read read() const;
    /// Writes `bytes` for this key (creating the folder if need be); false with `error` set to
    /// one line when the folder or the disk does not take it, or would be left with less than
    /// kKeepFree (the old file, if any, then stays).
    bool write(std::span<const std::uint8_t> bytes, std::string& error) const;

    static const char* describe(Status status);

  private:
    std::filesystem::path path_;
    std::uint64_t key_;
};

}  // namespace ch
