/*
 * Turns a scene index into that scene's objects by passing the scene and the shared assets to the
 * matching builder. The run's builder also receives the course templates. An index that matches no
 * listed scene reaches the default case and leaves the scene untouched, with no error.
 */
#include "content/SceneCatalog.h"

#include "content/scenes/LeaderboardScene.h"
#include "content/scenes/MainMenuScene.h"
#include "content/scenes/MarketScene.h"
#include "content/scenes/RunScene.h"
#include "content/scenes/UpgradeShopScene.h"
#include "platform/SceneId.h"

namespace ch {

void SceneCatalog::build(int index, Scene& scene) const {
    switch (static_cast<SceneId>(index)) {
        case SceneId::MainMenu:
            buildMainMenuScene(scene, assets_);
            break;
        case SceneId::Run:
            buildRunScene(scene, assets_, courseTemplates_);
            break;
        case SceneId::Market:
            buildMarketScene(scene, assets_);
            break;
        case SceneId::Leaderboard:
            buildLeaderboardScene(scene, assets_);
            break;
        case SceneId::UpgradeShop:
            buildUpgradeShopScene(scene, assets_);
            break;
        default:
            break;
    }
}

}  // namespace ch
