/*
 * Gives the game its textures and sounds, from one cache file when that holds them and by making
 * them otherwise. load() opens the file under key() and passes a hit through decode(); in every
 * other case with a folder it makes the assets, and encode() turns them into the bytes to write.
 * The bytes carry no field names, so encode() and decode() must go through the same fields in the
 * same order, and a change to that order needs a new kLayout.
 */
#include "app/AssetCache.h"

#include <string>

#include <glm/detail/setup.hpp>

#include "app/AssetJobs.h"
#include "engine/store/ByteReader.h"
#include "engine/store/ByteWriter.h"
#include "engine/store/CacheFile.h"
#include "engine/store/ContentHash.h"

#ifndef CH_ASSET_SOURCE_HASH
#error "the build defines CH_ASSET_SOURCE_HASH (src/CMakeLists.txt)"
#endif

namespace ch {

namespace {
// Raised when the layout written below changes.
constexpr std::uint64_t kLayout = 1;
}  // namespace

std::uint64_t AssetCache::key() {
    ContentHash h;
    h.text("columnhop assets");
    h.number(kLayout);
    h.text(CH_ASSET_SOURCE_HASH);
    // The maths the painting code leans on is glm's headers (its version is not in the hash of
    // the game's own sources).
    h.number(GLM_VERSION);
    return h.value();
}

std::vector<std::uint8_t> AssetCache::encode(const GameAssets::Made& made) {
    ByteWriter w;
    // An estimate for reserve() alone: a 2 by 3 texture with a four-letter name counts 4 + 24 + 32
    // = 60, an absent one just its flag byte.
    std::size_t bytes = 64;
    for (const auto& t : made.textures) {
        bytes += t ? t->name.size() + t->rgba.size() + 32 : 1;
    }
    for (const auto& s : made.sounds) {
        bytes += s->name.size() + s->samples.size() * sizeof(float) + 32;
    }
    w.reserve(bytes);
    w.u32(static_cast<std::uint32_t>(made.textures.size()));
    for (const auto& t : made.textures) {
        // An absent texture still writes its flag, so those after it keep their positions when
        // decode() puts a null there.
        w.u8(t ? 1 : 0);
        if (t) {
            w.text(t->name);
            w.i32(t->width);
            w.i32(t->height);
            w.u8(t->repeat ? 1 : 0);
            w.bytes(t->rgba);
        }
    }
    w.u32(static_cast<std::uint32_t>(made.sounds.size()));
    // Sounds have no such flag: each pointer must be set.
    for (const auto& s : made.sounds) {
        w.text(s->name);
        w.i32(s->sampleRate);
        w.floats(s->samples);
    }
    return w.take();
}

std::optional<GameAssets::Made> AssetCache::decode(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    GameAssets::Made made;
    const std::uint32_t textures = r.u32();
    // Checked before the loop, so a damaged count never sets how much is read.
    if (textures != GameAssets::kMadeTextures) {
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < textures && r.ok(); ++i) {
        if (r.u8() == 0) {
            made.textures.push_back(nullptr);
            continue;
        }
        auto t = std::make_shared<TextureData>();
        t->name = r.text();
        t->width = r.i32();
        t->height = r.i32();
        t->repeat = r.u8() != 0;
        t->rgba = r.bytes();
        // The signs are tested first, as a negative size would turn huge in the cast; the cast
        // then keeps the product out of int.
        if (t->width <= 0 || t->height <= 0 ||
            t->rgba.size() != static_cast<std::size_t>(t->width) * t->height * 4) {
            return std::nullopt;
        }
        made.textures.push_back(std::move(t));
    }
    const std::uint32_t sounds = r.u32();
    if (sounds != GameAssets::kMadeSounds) {
        return std::nullopt;
    }
    for (std::uint32_t i = 0; i < sounds && r.ok(); ++i) {
        auto s = std::make_shared<SoundClip>();
        s->name = r.text();
        s->sampleRate = r.i32();
        s->samples = r.floats();
        made.sounds.push_back(std::move(s));
    }
    if (!r.done() || !GameAssets::fits(made)) {
        return std::nullopt;
    }
    return made;
}

GameAssets::Made AssetCache::load(const std::filesystem::path& folder, EngineLog& log,
                                  CacheFile::Status* found, bool* refused,
                                  const GameAssets::MenuShows& shows) {
    CacheFile::Status ignored;
    CacheFile::Status& status = found != nullptr ? *found : ignored;
    // Set before the early return, so that a call without a folder reports Missing and not
    // refused.
    status = CacheFile::Status::Missing;
    bool notTaken = false;
    bool& failed = refused != nullptr ? *refused : notTaken;
    failed = false;
    if (folder.empty()) {
        return assetsCanWait() ? GameAssets::make(runAssetJobs, shows)
                               : GameAssets::make(runAssetJobs);
    }
    const CacheFile file(folder / kFileName, key());
    CacheFile::Read read = file.read();
    status = read.status;
    if (read.status == CacheFile::Status::Hit) {
        if (std::optional<GameAssets::Made> made = decode(read.bytes)) {
            return std::move(*made);
        }
        // The file was a hit but its contents did not decode; read.status changes too because it
        // picks the log line below.
        status = read.status = CacheFile::Status::Damaged;
    }
    // Made without `shows`, since later starts take the whole set from the file.
    GameAssets::Made made = GameAssets::make(runAssetJobs);
    std::string error;
    if (!file.write(encode(made), error)) {
        failed = true;
        log.report("asset cache: " + error + "; the textures and sounds are made at every start");
    } else if (read.status == CacheFile::Status::Damaged) {
        log.write("asset cache: " + file.path().string() + " was damaged; made again");
    }
    return made;
}

}  // namespace ch
