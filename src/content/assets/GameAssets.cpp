#include "content/assets/GameAssets.h"

#include <algorithm>
#include <cmath>

#include "content/assets/GameModels.h"
#include "content/assets/MeshBuilder.h"
#include "content/assets/ProceduralIcons.h"
#include "content/assets/ProceduralSounds.h"
#include "content/assets/ProceduralTextures.h"
#include "game/progression/StoreKeys.h"

namespace ch {

namespace {
// The arrays' index of an item's slot, 1 to kItemSlots. Which slot a category equips is the store
// keys' rule (equippedSlot); here a slot outside them draws the nearest, so no lookup leaves an
// array.
std::size_t slotIndex(int slot) {
    return static_cast<std::size_t>(std::clamp(slot, 1, kItemSlots) - 1);
}
// The index of `n` in an array of `size` counted from `first`, the nearest end when outside it.
std::size_t clampedIndex(int n, int first, std::size_t size) {
    return static_cast<std::size_t>(std::clamp(n, first, first + static_cast<int>(size) - 1) -
                                    first);
}
}  // namespace

GameAssets::Made GameAssets::make(const RunJobs& run,
                                  const std::optional<MenuShows>& leaveForLater) {
    Made made;
    made.textures.resize(kMadeTextures);
    made.sounds.resize(kMadeSounds);
    std::vector<std::function<void()>> jobs;
    // What the main menu shows at its start is made now; the rest waits where it may.
    const MenuShows shown = leaveForLater.value_or(MenuShows{});
    auto texture = [&](std::size_t slot, bool menuShows, auto paint) {
        if (leaveForLater && !menuShows) {
            auto shell = std::make_shared<TextureData>();
            made.textures[slot] = shell;
            made.later.emplace_back([shell, paint] {
                if (const auto painted = paint()) {
                    *shell = *painted;
                }
            });
            return;
        }
        jobs.emplace_back([&made, slot, paint] { made.textures[slot] = paint(); });
    };
    auto sound = [&](Sound which, std::shared_ptr<const SoundClip> (*synthesise)()) {
        const auto slot = static_cast<std::size_t>(which);
        if (leaveForLater && which != Sound::Button) {
            auto shell = std::make_shared<SoundClip>();
            made.sounds[slot] = shell;
            made.later.emplace_back([shell, synthesise] { *shell = *synthesise(); });
            return;
        }
        jobs.emplace_back([&made, slot, synthesise] { made.sounds[slot] = synthesise(); });
    };
    // The longest first, so that side by side they end close together.
    sound(Sound::MenuMusic, &ProceduralSounds::menuMusic);
    sound(Sound::RunMusic, &ProceduralSounds::runMusic);
    for (int i = 1; i <= 6; ++i) {
        texture(15 + static_cast<std::size_t>(i - 1), false,
                [i] { return ProceduralTextures::flag(i); });
    }
    for (int i = 1; i <= 5; ++i) {
        const auto n = static_cast<std::size_t>(i - 1);
        // The plain ball and skin (1) have no pattern: nothing to paint, and none to wait for.
        texture(n, i == shown.skin || i == 1,
                [i] { return ProceduralTextures::platformPattern(i); });
        texture(5 + n, i == shown.ball || i == 1,
                [i] { return ProceduralTextures::ballPattern(i); });
        // The flag trail is drawn with a flag's picture, never a ribbon of its own.
        if (i != 4) {
            texture(10 + n, false, [i] { return ProceduralTextures::trail(i); });
        }
    }
    texture(21, true, [] { return ProceduralIcons::crystal(); });
    sound(Sound::Hop, &ProceduralSounds::hop);
    sound(Sound::Pickup, &ProceduralSounds::pickup);
    sound(Sound::Loss, &ProceduralSounds::loss);
    sound(Sound::Button, &ProceduralSounds::button);
    sound(Sound::Purchase, &ProceduralSounds::purchase);
    sound(Sound::Refusal, &ProceduralSounds::refusal);
    sound(Sound::Crystal, &ProceduralSounds::crystal);
    if (run) {
        run(jobs);
    } else {
        for (const auto& job : jobs) {
            job();
        }
    }
    return made;
}

// The sizes are compared first, which keeps the indexing below in bounds. It checks only that
// entries are present or absent, not what they contain.
bool GameAssets::fits(const Made& made) {
    if (made.textures.size() != kMadeTextures || made.sounds.size() != kMadeSounds) {
        return false;
    }
    for (const auto& sound : made.sounds) {
        if (!sound) {
            return false;
        }
    }
    // Every item but the three without a picture has one.
    for (std::size_t i = 0; i < kMadeTextures; ++i) {
        // These are the first platform pattern, the first ball pattern and the fourth trail (10 +
        // 3). The test is strict both ways: a picture in one of these slots fails the set just as
        // a missing one elsewhere does.
        const bool none = i == 0 || i == 5 || i == 13;
        if (none != (made.textures[i] == nullptr)) {
            return false;
        }
    }
    return true;
}

// The slots are read without a size check, so the set must have the full counts that fits() tests
// for.
GameAssets::GameAssets(const Made& made) {
    // The ball is the scene's densest mesh and small on screen in the run: 18 x 28 strays from
    // the 32 x 48 sphere's outline by about 1% of its radius (half a pixel at the run's ball
    // at 540 x 960) in a third of the triangles.
    ball_ = MeshBuilder::sphere("ball", kBallRadius, 32, 48, 18, 28);
    cube_ = MeshBuilder::bevelledBox("cube", Vec3(0.5f), 0.05f);
    for (std::size_t i = 0; i < 5; ++i) {
        // Only the outward face (+z) carries the skin's pattern.
        platforms_[i] = MeshBuilder::bevelledBox("platform" + std::to_string(i + 1),
                                                 kPlatformHalfExtents, 0.08f, true);
        platformPatterns_[i] = made.textures[i];
        ballPatterns_[i] = made.textures[5 + i];
        // Trail 4 receives the empty slot 13 here and is given a flag further down, once the flags
        // have been copied.
        trailTextures_[i] = made.textures[10 + i];
    }
    // The order has to match the Token enum, whose value indexes this array and the token colours.
    tokens_[0] = GameModels::jetpackToken();
    tokens_[1] = GameModels::doubleJumpToken();
    tokens_[2] = GameModels::x2Token();
    jetpack_ = GameModels::jetpack();
    column_ = GameModels::columnCore();
    for (std::size_t i = 0; i < 6; ++i) {
        flags_[i] = made.textures[15 + i];
    }
    // The flag trail shows Turkey's flag until a country is chosen.
    trailTextures_[3] = flags_[0];

    skies_[0] = {"NeonNight",           Color::rgba8(4, 4, 22),    Color::rgba8(60, 10, 90),
                 Color::rgba8(2, 0, 8), Color::rgba8(0, 220, 255), 0.6f};
    skies_[1] = {"SunsetGrid",
                 Color::rgba8(20, 4, 40),
                 Color::rgba8(255, 70, 120),
                 Color::rgba8(10, 0, 20),
                 Color::rgba8(255, 170, 60),
                 0.3f};
    skies_[2] = {"DeepSpace",           Color::rgba8(0, 0, 6),      Color::rgba8(10, 30, 70),
                 Color::rgba8(0, 0, 4), Color::rgba8(120, 90, 255), 1.0f};

    crystalIcon_ = made.textures[21];
    for (std::size_t i = 0; i < kMadeSounds; ++i) {
        sounds_[i] = made.sounds[i];
    }
}

Material GameAssets::ballMaterial(int ball) const {
    static const Color colours[5] = {Color::rgba8(230, 240, 255), Color::rgba8(40, 60, 120),
                                     Color::rgba8(20, 20, 30), Color::rgba8(60, 0, 80),
                                     Color::rgba8(10, 10, 10)};
    static const Color glows[5] = {Color::rgba8(0, 220, 255), Color::rgba8(0, 255, 200),
                                   Color::rgba8(255, 0, 200), Color::rgba8(255, 200, 0),
                                   Color::rgba8(255, 60, 0)};
    const std::size_t i = slotIndex(ball);
    Material m;
    m.color = colours[i];
    m.emission = glows[i];
    m.emissionFill = i == 0 ? 0.15f : 0.12f;
    m.emissionMap = ballPatterns_[i];
    return m;
}

std::shared_ptr<const MeshData> GameAssets::platformMesh(int skin) const {
    return platforms_[slotIndex(skin)];
}

Material GameAssets::platformMaterial(int skin) const {
    static const Color bodies[5] = {Color::rgba8(28, 32, 48), Color::rgba8(16, 18, 30),
                                    Color::rgba8(40, 20, 50), Color::rgba8(60, 30, 10),
                                    Color::rgba8(10, 10, 14)};
    static const Color edges[5] = {Color::rgba8(0, 200, 255), Color::rgba8(255, 0, 220),
                                   Color::rgba8(255, 220, 0), Color::rgba8(255, 120, 0),
                                   Color::rgba8(140, 0, 255)};
    const std::size_t i = slotIndex(skin);
    Material m;
    m.color = bodies[i];
    m.emission = edges[i];
    m.emissionMap = platformPatterns_[i];
    return m;
}

// There is no clamping here, unlike the numbered skins: the value must be one of the three tokens.
std::shared_ptr<const MeshData> GameAssets::tokenMesh(Token token) const {
    return tokens_[static_cast<std::size_t>(token)];
}

Material GameAssets::tokenMaterial(Token token) const {
    static const Color glows[3] = {Color::rgba8(255, 120, 0), Color::rgba8(0, 255, 120),
                                   Color::rgba8(255, 0, 200)};
    Material m;
    m.color = glows[static_cast<int>(token)];
    m.emission = glows[static_cast<int>(token)];
    m.emissionFill = 0.45f;
    return m;
}

Material GameAssets::jetpackMaterial() const {
    Material m;
    m.color = Color::rgba8(90, 90, 110);
    m.emission = Color::rgba8(255, 120, 0);
    return m;
}

Material GameAssets::columnMaterial() const {
    Material m;
    // Dark with faint lines: the column stands back behind the platforms, which carry the glow.
    m.color = Color::rgba8(10, 12, 24);
    m.emission = Color::rgba8(0, 120, 170);
    return m;
}

Material GameAssets::trailMaterial(int trail) const {
    Material m;
    // The ribbons are drawn in their textures' own colours.
    m.texture = trailTextures_[slotIndex(trail)];
    m.transparent = true;
    m.unlit = true;
    return m;
}

std::shared_ptr<const TextureData> GameAssets::flagTexture(int country) const {
    return flags_[clampedIndex(country, 1, flags_.size())];
}

const SkyMaterial& GameAssets::sky(int index) const {
    return skies_[clampedIndex(index, 0, skies_.size())];
}

// The enum value is the slot the sound was made into, so the enum's order and the stored sets must
// agree.
std::shared_ptr<const SoundClip> GameAssets::sound(Sound sound) const {
    return sounds_[static_cast<std::size_t>(sound)];
}

}  // namespace ch
