#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "content/assets/GameAssets.h"
#include "content/scenes/CourseTemplates.h"
#include "platform/Scene.h"
#include "platform/SceneId.h"

namespace ch {

/// The five scenes by index (`SceneId`). Owns the procedural assets the scenes share.
class SceneCatalog {
  public:
    static constexpr int kSceneCount = ch::kSceneCount;

    SceneCatalog() = default;
    /// With the painted and synthesised assets made already (kept from an earlier start), or
    /// some of them left for later (GameAssets::make's `leaveForLater`).
    explicit SceneCatalog(GameAssets::Made made) : assets_(made), unmade_(std::move(made.later)) {}

    /// Fills `scene` with the objects of scene `index`; any other scene than the main menu
    /// gets the assets finished first.
    void build(int index, Scene& scene) const;
    const GameAssets& assets() const { return assets_; }
    /// Makes what the assets left for later; false when nothing was left. The app calls it once
    /// the first frame is on the screen.
    bool finishAssets() const;

  private:
    GameAssets assets_;
    CourseTemplates courseTemplates_{assets_};
    /// The jobs of the assets still to be made: completing the assets changes nothing that a
    /// scene sees but when it sees it, so the catalog stays const to its users.
    mutable std::vector<std::function<void()>> unmade_;
};

}  // namespace ch
