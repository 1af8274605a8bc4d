/*
 * Geometry and panel group rules computed afresh from the widgets on each call, with nothing
 * cached. The group queries climb from an object to its root and skip disabled groups, so an
 * object without groups is opaque, interactable and blocks presses.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include "platform/Dropdown.h"
#include "platform/PanelGroup.h"
#include "platform/SceneObject.h"
#include "platform/Slider.h"
#include "platform/Widget.h"

namespace ch::ui {

UiRect rectOf(const Widget& widget) {
    const Vec3 p = widget.object().position();
    return {Vec2(p.x, p.y), widget.size};
}

// Opacities multiply: a group at 0.5 inside one at 0.4 gives 0.2, and a single zero hides
// everything below it.
float effectiveOpacity(const SceneObject& object) {
    float opacity = 1.0f;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (const auto* g = o->get<PanelGroup>(); g != nullptr && g->enabled()) {
            opacity *= g->opacity();
        }
    }
    return opacity;
}

bool groupsInteractable(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (const auto* g = o->get<PanelGroup>();
            g != nullptr && g->enabled() && !g->interactable()) {
            return false;
        }
    }
    return true;
}

bool ownInteractable(const Widget& w) {
    return w.takesInput();
}

bool groupsBlockRaycasts(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (const auto* g = o->get<PanelGroup>();
            g != nullptr && g->enabled() && !g->blocksRaycasts) {
            return false;
        }
    }
    return true;
}

UiRect dropdownOptionRect(const Dropdown& dropdown, int index) {
    const UiRect caption = rectOf(dropdown);
    const float rowHeight = caption.size.y;
    // Y grows upwards, so rows go down by subtraction: with a caption at y 100 and height 20,
    // option 0 is centred at 80 and option 2 at 40.
    return {Vec2(caption.center.x, caption.center.y - rowHeight * static_cast<float>(index + 1)),
            caption.size};
}

float sliderValueAt(const Slider& slider, float x) {
    const UiRect r = rectOf(slider);
    const float left = r.center.x - r.size.x * 0.5f;
    // For a left edge at 0 and width 200, x 50 gives 0.25, which on a range of 0 to 8 is 2. A
    // slider without width yields its minimum.
    const float t = r.size.x > 0.0f ? std::clamp((x - left) / r.size.x, 0.0f, 1.0f) : 0.0f;
    return slider.minValue() + (slider.maxValue() - slider.minValue()) * t;
}

float sliderFraction(const Slider& slider) {
    const float span = slider.maxValue() - slider.minValue();
    return span > 0.0f ? std::clamp((slider.value() - slider.minValue()) / span, 0.0f, 1.0f) : 0.0f;
}

}  // namespace ch::ui
