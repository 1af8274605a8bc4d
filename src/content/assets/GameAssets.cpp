#include "content/assets/GameAssets.h"

#include <algorithm>
#include <cmath>

#include "content/assets/MeshBuilder.h"

namespace ch {

namespace {
int clampIndex(int n, int lo, int hi) {
    return std::clamp(n, lo, hi);
}

std::shared_ptr<const TextureData> solidStripes(std::string name,
                                                std::initializer_list<Color> bands,
                                                bool horizontal) {
    auto t = std::make_shared<TextureData>();
    t->name = std::move(name);
    t->width = 64;
    t->height = 32;
    t->rgba.resize(static_cast<std::size_t>(t->width * t->height * 4));
    const std::vector<Color> colours(bands);
    for (int y = 0; y < t->height; ++y) {
        for (int x = 0; x < t->width; ++x) {
            const int along = horizontal ? y * static_cast<int>(colours.size()) / t->height
                                         : x * static_cast<int>(colours.size()) / t->width;
            const Color c = colours[static_cast<std::size_t>(along)];
            const std::size_t i = static_cast<std::size_t>((y * t->width + x) * 4);
            t->rgba[i] = static_cast<std::uint8_t>(c.r * 255);
            t->rgba[i + 1] = static_cast<std::uint8_t>(c.g * 255);
            t->rgba[i + 2] = static_cast<std::uint8_t>(c.b * 255);
            t->rgba[i + 3] = static_cast<std::uint8_t>(c.a * 255);
        }
    }
    return t;
}

std::shared_ptr<const SoundClip> tone(std::string name, float startHz, float endHz, float seconds,
                                      float volume) {
    auto clip = std::make_shared<SoundClip>();
    clip->name = std::move(name);
    const int n = static_cast<int>(seconds * static_cast<float>(clip->sampleRate));
    clip->samples.resize(static_cast<std::size_t>(n));
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float hz = startHz + (endHz - startHz) * t;
        phase += 6.2831853f * hz / static_cast<float>(clip->sampleRate);
        const float envelope = std::min(1.0f, t * 40.0f) * (1.0f - t) * (1.0f - t);
        clip->samples[static_cast<std::size_t>(i)] = std::sin(phase) * envelope * volume;
    }
    return clip;
}
}  // namespace

GameAssets::GameAssets() {
    ball_ = MeshBuilder::sphere("ball", kBallRadius);
    cube_ = MeshBuilder::bevelledBox("cube", Vec3(0.5f), 0.05f);
    for (int i = 0; i < 5; ++i) {
        platforms_[static_cast<std::size_t>(i)] = MeshBuilder::bevelledBox(
            "platform" + std::to_string(i + 1), kPlatformHalfExtents, 0.08f);
    }
    tokens_[0] = MeshBuilder::bevelledBox("jetpackToken", Vec3(0.45f, 0.45f, 0.45f), 0.1f);
    tokens_[1] = MeshBuilder::sphere("doubleJumpToken", 0.5f, 12, 16);
    tokens_[2] = MeshBuilder::bevelledBox("x2Token", Vec3(0.5f, 0.5f, 0.2f), 0.1f);
    jetpack_ = MeshBuilder::bevelledBox("jetpack", Vec3(0.35f, 0.45f, 0.2f), 0.06f);
    column_ = MeshBuilder::bevelledBox("column", Vec3(1.2f, 1.2f, 0.5f), 0.1f);

    const Color red = Color::rgba8(227, 10, 23), white{1, 1, 1, 1},
                blue = Color::rgba8(60, 59, 110);
    flags_[0] = solidStripes("flagTurkey", {red, white, red}, true);
    flags_[1] = solidStripes("flagUSA", {red, white, blue, white, red}, true);
    flags_[2] = solidStripes("flagRussia",
                             {white, Color::rgba8(0, 57, 166), Color::rgba8(213, 43, 30)}, true);
    flags_[3] =
        solidStripes("flagChina", {Color::rgba8(238, 28, 37), Color::rgba8(255, 255, 0)}, true);
    flags_[4] = solidStripes("flagIndia",
                             {Color::rgba8(255, 153, 51), white, Color::rgba8(19, 136, 8)}, true);
    flags_[5] = solidStripes("flagItaly",
                             {Color::rgba8(0, 146, 70), white, Color::rgba8(206, 43, 55)}, false);
    trailTextures_[0] = solidStripes("trailDefault", {Color::rgba8(0, 230, 255)}, true);
    trailTextures_[1] = solidStripes("trailBubble", {Color::rgba8(120, 200, 255), white}, false);
    trailTextures_[2] = solidStripes(
        "trailRainbow",
        {Color::rgba8(255, 0, 0), Color::rgba8(255, 160, 0), Color::rgba8(255, 255, 0),
         Color::rgba8(0, 220, 0), Color::rgba8(0, 120, 255), Color::rgba8(140, 0, 255)},
        true);
    trailTextures_[3] = flags_[0];
    trailTextures_[4] =
        solidStripes("trailVarnlock", {Color::rgba8(255, 0, 200), Color::rgba8(120, 0, 255)}, true);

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

    sounds_[0] = tone("hop", 520, 780, 0.12f, 0.35f);
    sounds_[1] = tone("pickup", 700, 1400, 0.25f, 0.4f);
    sounds_[2] = tone("loss", 400, 120, 0.6f, 0.45f);
    sounds_[3] = tone("button", 900, 900, 0.06f, 0.3f);
}

Material GameAssets::ballMaterial(int ball) const {
    static const Color colours[5] = {Color::rgba8(230, 240, 255), Color::rgba8(40, 60, 120),
                                     Color::rgba8(20, 20, 30), Color::rgba8(60, 0, 80),
                                     Color::rgba8(10, 10, 10)};
    static const Color glows[5] = {Color::rgba8(0, 220, 255), Color::rgba8(0, 255, 200),
                                   Color::rgba8(255, 0, 200), Color::rgba8(255, 200, 0),
                                   Color::rgba8(255, 60, 0)};
    const int i = clampIndex(ball, 1, 5) - 1;
    Material m;
    m.color = colours[i];
    m.emission = glows[i];
    m.emissionFill = i == 0 ? 0.15f : 0.35f;
    return m;
}

std::shared_ptr<const MeshData> GameAssets::platformMesh(int skin) const {
    return platforms_[static_cast<std::size_t>(clampIndex(skin, 1, 5) - 1)];
}

Material GameAssets::platformMaterial(int skin) const {
    static const Color bodies[5] = {Color::rgba8(28, 32, 48), Color::rgba8(16, 18, 30),
                                    Color::rgba8(40, 20, 50), Color::rgba8(60, 30, 10),
                                    Color::rgba8(10, 10, 14)};
    static const Color edges[5] = {Color::rgba8(0, 200, 255), Color::rgba8(255, 0, 220),
                                   Color::rgba8(255, 220, 0), Color::rgba8(255, 120, 0),
                                   Color::rgba8(140, 0, 255)};
    const int i = clampIndex(skin, 1, 5) - 1;
    Material m;
    m.color = bodies[i];
    m.emission = edges[i];
    return m;
}

std::shared_ptr<const MeshData> GameAssets::tokenMesh(Token token) const {
    return tokens_[static_cast<std::size_t>(token)];
}

Material GameAssets::tokenMaterial(Token token) const {
    static const Color glows[3] = {Color::rgba8(255, 120, 0), Color::rgba8(0, 255, 120),
                                   Color::rgba8(255, 0, 200)};
    Material m;
    m.color = glows[static_cast<int>(token)];
    m.emission = glows[static_cast<int>(token)];
    m.emissionFill = 0.6f;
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
    m.color = Color::rgba8(12, 14, 26);
    m.emission = Color::rgba8(0, 120, 160);
    return m;
}

Material GameAssets::trailMaterial(int trail) const {
    Material m;
    m.texture = trailTextures_[static_cast<std::size_t>(clampIndex(trail, 1, 5) - 1)];
    m.transparent = true;
    m.unlit = true;
    return m;
}

std::shared_ptr<const TextureData> GameAssets::flagTexture(int country) const {
    return flags_[static_cast<std::size_t>(clampIndex(country, 1, 6) - 1)];
}

const SkyMaterial& GameAssets::sky(int index) const {
    return skies_[static_cast<std::size_t>(clampIndex(index, 0, 2))];
}

std::shared_ptr<const SoundClip> GameAssets::sound(Sound sound) const {
    return sounds_[static_cast<std::size_t>(sound)];
}

}  // namespace ch
