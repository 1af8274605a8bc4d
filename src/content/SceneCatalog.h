#pragma once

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
    /// With the painted and synthesised assets made already (kept from an earlier start).
    explicit SceneCatalog(const GameAssets::Made& made) : assets_(made) {}

    /// Fills `scene` with the objects of scene `index`.
    void build(int index, Scene& scene) const;
    const GameAssets& assets() const { return assets_; }

  private:
    GameAssets assets_;
    CourseTemplates courseTemplates_{assets_};
};

}  // namespace ch
