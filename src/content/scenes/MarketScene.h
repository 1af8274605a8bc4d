#pragma once

namespace ch {

class Scene;
class GameAssets;

/// Scene 2: the market.
void buildMarketScene(Scene& scene, const GameAssets& assets);

}  // namespace ch
