/*
 * Lists a scene's widgets in drawing order by sorting the live canvases and then walking the tree
 * under each one into a list that is reused.
 */
#include "engine/ui/WidgetOrder.h"

#include <algorithm>
#include <utility>

#include "engine/scene/EngineScene.h"
#include "platform/SceneObject.h"
#include "platform/Widget.h"

namespace ch {

namespace {
void collect(const SceneObject& o, std::vector<Widget*>& out) {
    // Returning here leaves out the whole subtree. The object's own flag is enough, since walk()
    // has checked the root's ancestors and the recursion checks the rest.
    if (!o.activeSelf() || o.destroyed()) {
        return;
    }
    for (const auto& c : o.components()) {
        if (auto* w = dynamic_cast<Widget*>(c.get());
            w != nullptr && w->enabled() && !w->removed()) {
            out.push_back(w);
        }
    }
    for (const SceneObject* child : o.children()) {
        collect(*child, out);
    }
}
}  // namespace

const std::vector<Widget*>& WidgetOrder::walk(const EngineScene& scene) {
    roots_.clear();
    const auto& objects = scene.held();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const SceneObject& o = *objects[i];
        if (const auto* c = o.get<Canvas>();
            c != nullptr && c->enabled() && o.activeInHierarchy()) {
            roots_.push_back({c->sortOrder, i, &o});
        }
    }
    std::sort(roots_.begin(), roots_.end(), [](const Root& a, const Root& b) {
        // Sort orders 5, 0, 5 at places 0, 1, 2 come out as places 1, 0, 2; std::sort alone does
        // not keep equal elements in order.
        return std::pair(a.sortOrder, a.place) < std::pair(b.sortOrder, b.place);
    });
    widgets_.clear();
    for (const Root& r : roots_) {
        collect(*r.object, widgets_);
    }
    return widgets_;
}

}  // namespace ch
