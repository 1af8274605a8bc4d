#pragma once

namespace ch {

class Scene;
class GameAssets;

/// Scene 4: the upgrade shop.
void buildUpgradeShopScene(Scene& scene, const GameAssets& assets);

}  // namespace ch
