#pragma once

#include <cstddef>
#include <vector>

namespace ch {

class EngineScene;
class SceneObject;
class Widget;

/// Live widgets under live Canvas roots in drawing order: canvases by sort order, then the
/// hierarchy depth first, parents before children, siblings in the order they were added. The
/// lists are kept from walk to walk, so a frame's walk allocates nothing once they have grown.
class WidgetOrder {
  public:
    /// The scene's widgets as they stand now; valid until the next walk.
    const std::vector<Widget*>& walk(const EngineScene& scene);

  private:
    struct Root {
        int sortOrder;
        std::size_t place;  // creation order, so equal sort orders keep the scene's order
        const SceneObject* object;
    };
    std::vector<Root> roots_;
    std::vector<Widget*> widgets_;
};

}  // namespace ch
