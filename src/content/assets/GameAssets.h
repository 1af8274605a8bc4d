#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/Assets.h"

namespace ch {

/// The game's procedural assets, made once at start and shared by every scene: no art files.
/// Item numbers follow the store: balls, trails and platform skins 1 to 5, flags 1 to 6
/// (Turkey, USA, Russia, China, India, Italy), skies 0 to 2.
class GameAssets {
  public:
    enum class Token { Jetpack, DoubleJump, X2Score };
    enum class Sound {
        Hop,
        Pickup,
        Loss,
        Button,
        Purchase,
        Refusal,
        Crystal,
        MenuMusic,  ///< a loop
        RunMusic,   ///< a loop
    };

    /// What the assets paint and synthesise, the costly part of making them (the meshes take a
    /// fraction of a millisecond), so that a cache can keep it between starts. In a fixed order:
    /// `textures` holds the platform patterns 1 to 5, the ball patterns 1 to 5, the trails 1 to
    /// 5, the flags 1 to 6 and the crystal icon (nullptr where an item has none: skin 1, ball 1,
    /// the flag trail); `sounds` follows `Sound`.
    struct Made {
        std::vector<std::shared_ptr<const TextureData>> textures;
        std::vector<std::shared_ptr<const SoundClip>> sounds;
        /// What make() left for later (see make): each job gives one item in place its pixels
        /// or samples. Run each once, on the thread that uses the assets, while nothing reads
        /// them, and before a scene other than the main menu is built.
        std::vector<std::function<void()>> later;
    };
    static constexpr std::size_t kMadeTextures = 5 + 5 + 5 + 6 + 1;
    static constexpr std::size_t kMadeSounds = 9;
    /// Runs each of `jobs` once, one after another or side by side, and returns when all are done.
    using RunJobs = std::function<void(std::span<const std::function<void()>> jobs)>;
    /// What the main menu shows at its start: the equipped ball and platform skin, 1 to 5.
    struct MenuShows {
        int ball = 1;
        int skin = 1;
    };
    /// Paints and synthesises everything, the same whichever way `run` runs the pieces (each
    /// writes only its own item); without it they run one after another. With `leaveForLater`
    /// only what the main menu shows at its start is made now (the patterns of the ball and the
    /// platform skin it names, the crystal and the buttons' sound): the other patterns, the
    /// trails, the flags and the other sounds, the music among them, are in place without pixels
    /// or samples, and `later` holds the jobs that give them theirs. A clip without samples
    /// plays as silence and a texture without pixels draws as none until its job has run.
    static Made make(const RunJobs& run = {},
                     const std::optional<MenuShows>& leaveForLater = std::nullopt);
    /// Whether `made` has the shape make() gives (the count of each, a sound in every place).
    static bool fits(const Made& made);

    /// The assets from what make() gave (now or on an earlier start).
    explicit GameAssets(const Made& made);
    GameAssets() : GameAssets(make()) {}

    /// World units: the ball's radius, and a platform's half extents along its own axes (x along
    /// the run, y across it, z its thickness, outward).
    static constexpr float kBallRadius = 0.5f;
    static constexpr Vec3 kPlatformHalfExtents{1.6f, 1.0f, 0.135f};

    std::shared_ptr<const MeshData> ballMesh() const { return ball_; }
    Material ballMaterial(int ball) const;
    std::shared_ptr<const MeshData> platformMesh(int skin) const;
    Material platformMaterial(int skin) const;
    std::shared_ptr<const MeshData> tokenMesh(Token token) const;
    /// The rotation the course stands a token with (upright, its face toward a camera that looks
    /// along +z). A preview elsewhere turns it by its own rotation times this one.
    static Quat tokenUpright() { return eulerDegrees(-90.0f, 90.0f, 0.0f); }
    Material tokenMaterial(Token token) const;
    std::shared_ptr<const MeshData> jetpackMesh() const { return jetpack_; }
    Material jetpackMaterial() const;
    /// The column's round core: radius 1.2 about z, one world unit long (z -0.5 to 0.5), for the
    /// scene to stretch along z; glowing lines run along it.
    std::shared_ptr<const MeshData> columnMesh() const { return column_; }
    Material columnMaterial() const;
    std::shared_ptr<const MeshData> cubeMesh() const { return cube_; }

    /// Trail 1 to 5 (4 is the flag trail, drawn with flagTexture).
    Material trailMaterial(int trail) const;
    std::shared_ptr<const TextureData> flagTexture(int country) const;
    const SkyMaterial& sky(int index) const;
    std::shared_ptr<const SoundClip> sound(Sound sound) const;
    /// The crystal's picture for the user interface (a sprite with a clear ground).
    std::shared_ptr<const TextureData> crystalIcon() const { return crystalIcon_; }

  private:
    std::shared_ptr<const MeshData> ball_, jetpack_, column_, cube_;
    std::array<std::shared_ptr<const MeshData>, 5> platforms_;
    std::array<std::shared_ptr<const MeshData>, 3> tokens_;
    std::array<std::shared_ptr<const TextureData>, 6> flags_;
    std::array<std::shared_ptr<const TextureData>, 5> trailTextures_;
    std::array<std::shared_ptr<const TextureData>, 5> platformPatterns_;
    std::array<std::shared_ptr<const TextureData>, 5> ballPatterns_;
    std::array<SkyMaterial, 3> skies_;
    std::shared_ptr<const TextureData> crystalIcon_;
    std::array<std::shared_ptr<const SoundClip>, 9> sounds_;
};

}  // namespace ch
