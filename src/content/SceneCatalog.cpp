/*
 * Fills a scene by its index, first running the asset jobs left for later unless the main menu is
 * asked for, so the menu need not wait for them.
 */
#include "content/SceneCatalog.h"

#include <utility>

#include "content/scenes/LeaderboardScene.h"
#include "content/scenes/MainMenuScene.h"
#include "content/scenes/MarketScene.h"
#include "content/scenes/RunScene.h"
#include "content/scenes/UpgradeShopScene.h"
#include "platform/SceneId.h"

namespace ch {

bool SceneCatalog::finishAssets() const {
    if (unmade_.empty()) {
        return false;
    }
    // The exchange empties the list before the first job runs, so a repeated call, even from
    // inside a job, finds nothing left and returns false.
    for (const auto& job : std::exchange(unmade_, {})) {
        job();
    }
    return true;
}

void SceneCatalog::build(int index, Scene& scene) const {
    if (static_cast<SceneId>(index) != SceneId::MainMenu) {
        finishAssets();
    }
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
        // An unknown index adds nothing to the scene, though the waiting jobs have run.
        default:
            break;
    }
}

}  // namespace ch
