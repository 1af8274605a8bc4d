#pragma once

#include <cstdint>

namespace ch {

/// The game's five scenes, by the index under which the engine loads them. Scene-change fields
/// that the scene fills in (`MenuTransmission::loadLevel`, `FadeOut::bolumSayisi`) stay plain
/// integers and take their values from here.
enum class SceneId : std::int32_t {
    MainMenu = 0,
    Run = 1,
    Market = 2,
    Leaderboard = 3,
    UpgradeShop = 4,
};

/// How many scenes the game has.
inline constexpr std::int32_t kSceneCount = 5;

/// The engine's index of a scene.
constexpr std::int32_t toIndex(SceneId id) {
    return static_cast<std::int32_t>(id);
}

}  // namespace ch
