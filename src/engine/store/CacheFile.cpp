/*
 * Keeps one block of bytes on disk behind a fixed header of magic, key, length and checksum.
 * Reading tests those fields in turn and hands out the bytes only when all of them agree. Writing
 * fills the same header, puts header and bytes into a temporary file and renames that over the
 * target. Both directions copy the header as raw memory and rely on ContentHash, so changing
 * either makes files already on disk fail the checks.
 */
#include "engine/store/CacheFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "engine/store/ContentHash.h"

namespace ch {

namespace {
constexpr char kMagic[8] = {'C', 'H', 'C', 'A', 'C', 'H', 'E', '1'};

// Four 8-byte fields, 32 bytes in the file.
struct Header {
    char magic[8];
    std::uint64_t key;
    std::uint64_t length;    // bytes after the header
    std::uint64_t checksum;  // ContentHash of those bytes
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

const char* CacheFile::describe(Status status) {
    switch (status) {
        case Status::Hit:
            return "read";
        case Status::Missing:
            return "missing";
        case Status::Stale:
            return "stale";
        case Status::Damaged:
            return "damaged";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

CacheFile::Read CacheFile::read() const {
    Read result;
    File f(std::fopen(path_.c_str(), "rb"));
    if (!f) {
        return result;
    }
    // From here on Damaged stands until a later check settles otherwise, so the plain early
    // returns below report it.
    result.status = Status::Damaged;
    Header h{};
    if (std::fread(&h, sizeof h, 1, f.get()) != 1 ||
        std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
        return result;
    }
    // Comes before the length and checksum, so a cut-short file made for another key counts as
    // Stale, not Damaged.
    if (h.key != key_) {
        result.status = Status::Stale;
        return result;
    }
    std::error_code ec;
    // The real size is compared before the length is used to allocate, so a corrupt length cannot
    // ask for a huge buffer. For 100 bytes of content the file must be exactly 132.
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    if (ec || size != sizeof h + h.length) {
        return result;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(h.length));
    // Reading an item of size zero returns 0, which would look like a failure, so empty content
    // skips the call.
    if (!bytes.empty() && std::fread(bytes.data(), bytes.size(), 1, f.get()) != 1) {
        return result;
    }
    if (ContentHash::of(bytes) != h.checksum) {
        return result;
    }
    result.status = Status::Hit;
    result.bytes = std::move(bytes);
    return result;
}

bool CacheFile::write(std::span<const std::uint8_t> bytes, std::string& error) const {
    std::error_code ec;
    if (path_.has_parent_path()) {
        std::filesystem::create_directories(path_.parent_path(), ec);
        if (ec) {
            error = "cannot make the folder " + path_.parent_path().string() + " (" + ec.message() +
                    ")";
            return false;
        }
    }
    // A cache never takes the room the save needs: on a nearly full disk it is not kept.
    const std::filesystem::space_info room =
        std::filesystem::space(path_.has_parent_path() ? path_.parent_path() : ".", ec);
    // If the free space cannot be asked for, ec is set and the write goes ahead.
    if (!ec && room.available < sizeof(Header) + bytes.size() + kKeepFree) {
        error = "only " + std::to_string(room.available / 1024) + " KiB free in " +
                path_.parent_path().string() + ", kept for the save";
        return false;
    }
    // A name of its own, so two games starting at once never write into one temporary file.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path temporary = path_;
    temporary += ".tmp" + std::to_string(stamp);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key_;
    h.length = bytes.size();
    h.checksum = ContentHash::of(bytes);
    bool written = false;
    {
        File f(std::fopen(temporary.c_str(), "wb"));
        if (!f) {
            error = "cannot write " + temporary.string() + " (" +
                    std::generic_category().message(errno) + ")";
            return false;
        }
        written = std::fwrite(&h, sizeof h, 1, f.get()) == 1 &&
                  (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, f.get()) == 1) &&
                  std::fflush(f.get()) == 0;
        // errno is taken before the close, which may overwrite it; release() then keeps FileCloser
        // from closing the file a second time.
        int failure = written ? 0 : errno;
        // A full disk may only show when the last buffered bytes go out, at the close.
        if (std::fclose(f.release()) != 0 && written) {
            written = false;
            failure = errno;
        }
        if (!written) {
            error = "cannot write " + temporary.string() + " (" +
                    std::generic_category().message(failure) + ")";
        }
    }
    if (written) {
        std::filesystem::rename(temporary, path_, ec);
        if (!ec) {
            return true;
        }
        error = "cannot replace " + path_.string() + " (" + ec.message() + ")";
    }
    // Reached after a failed write or rename. error already holds the reason, so the outcome of
    // the removal is ignored.
    std::filesystem::remove(temporary, ec);
    return false;
}

}  // namespace ch
