#include "content/SceneCatalog.h"

#include "content/scenes/RunScene.h"

namespace ch {

void SceneCatalog::build(int index, Scene& scene) const {
    switch (index) {
        case 1:
            buildRunScene(scene, assets_, courseTemplates_);
            break;
        default:
            break;
    }
}

}  // namespace ch
