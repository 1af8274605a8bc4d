#pragma once

namespace ch {

class Scene;
class GameAssets;

/// Scene 3: the leaderboard, the best ten rows and the way back to the menu.
void buildLeaderboardScene(Scene& scene, const GameAssets& assets);

}  // namespace ch
