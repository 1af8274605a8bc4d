#pragma once

#include "content/assets/GameAssets.h"
#include "content/scenes/CourseTemplates.h"
#include "platform/Scene.h"

namespace ch {

/// The five scenes by index: 0 main menu, 1 run, 2 market, 3 leaderboard, 4 upgrade shop. Owns
/// the procedural assets the scenes share.
class SceneCatalog {
  public:
    static constexpr int kSceneCount = 5;

    /// Fills `scene` with the objects of scene `index`.
    void build(int index, Scene& scene) const;
    const GameAssets& assets() const { return assets_; }

  private:
    GameAssets assets_;
    CourseTemplates courseTemplates_{assets_};
};

}  // namespace ch
