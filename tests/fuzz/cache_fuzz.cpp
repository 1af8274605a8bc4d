// libFuzzer target for the cache files: any bytes as a cache file (its header, length and
// checksum), and as the contents a cache file whose checksum held would hand over, to the glyph
// cache's and the assets' readers. None may crash, read out of bounds or leak; the assets'
// reader takes only what it wrote.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "app/AssetCache.h"
#include "engine/store/CacheFile.h"
#include "engine/ui/FontAtlas.h"

namespace {
// One file for the whole run, in the system's temporary folder.
const std::filesystem::path& scratch() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("columnhop-cache-fuzz-" + std::to_string(::getpid()));
    return path;
}

void readAsCacheFile(std::span<const std::uint8_t> bytes) {
    if (std::FILE* f = std::fopen(scratch().c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The key the file's header names (to reach its length and checksum), and another.
    std::uint64_t key = 0;
    if (bytes.size() >= 16) {
        std::memcpy(&key, bytes.data() + 8, sizeof key);
    }
    for (const std::uint64_t k : {key, key + 1}) {
        const ch::CacheFile::Read read = ch::CacheFile(scratch(), k).read();
        if (read.status != ch::CacheFile::Status::Hit && !read.bytes.empty()) {
            std::abort();  // bytes are handed over on a hit only
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    readAsCacheFile(bytes);
    {
        ch::FontAtlas atlas;
        if (atlas.restoreGlyphs(bytes) && atlas.saveGlyphs().size() != size) {
            std::abort();  // what was read whole is written back as long
        }
    }
    if (const auto made = ch::AssetCache::decode(bytes)) {
        if (ch::AssetCache::encode(*made).size() != size) {
            std::abort();
        }
    }
    return 0;
}
