#include "content/SceneCatalog.h"

#include "content/scenes/LeaderboardScene.h"
#include "content/scenes/MainMenuScene.h"
#include "content/scenes/MarketScene.h"
#include "content/scenes/RunScene.h"
#include "content/scenes/UpgradeShopScene.h"

namespace ch {

void SceneCatalog::build(int index, Scene& scene) const {
    switch (index) {
        case 0:
            buildMainMenuScene(scene, assets_);
            break;
        case 1:
            buildRunScene(scene, assets_, courseTemplates_);
            break;
        case 2:
            buildMarketScene(scene, assets_);
            break;
        case 3:
            buildLeaderboardScene(scene, assets_);
            break;
        case 4:
            buildUpgradeShopScene(scene, assets_);
            break;
        default:
            break;
    }
}

}  // namespace ch
