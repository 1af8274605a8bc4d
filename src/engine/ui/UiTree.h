#pragma once

#include "platform/Math.h"

namespace ch {

class SceneObject;
class Widget;
class Dropdown;
class Slider;

/// A rectangle in canvas units.
struct UiRect {
    Vec2 center{0.0f};
    Vec2 size{0.0f};
    bool contains(Vec2 p) const {
        return p.x >= center.x - size.x * 0.5f && p.x <= center.x + size.x * 0.5f &&
               p.y >= center.y - size.y * 0.5f && p.y <= center.y + size.y * 0.5f;
    }
};

/// Layout and cascade rules of the user interface, shared by input handling and drawing so the
/// two always agree.
namespace ui {

/// The widget's rectangle: its size around its object's world position.
UiRect rectOf(const Widget& widget);
/// Product of the opacities of every PanelGroup on the object and its ancestors.
float effectiveOpacity(const SceneObject& object);
/// Every PanelGroup on the object and its ancestors is interactable.
bool groupsInteractable(const SceneObject& object);
/// The widget's own interactable flag (buttons, sliders, drop-downs, text entries; false for
/// widgets that take no presses).
bool ownInteractable(const Widget& widget);
/// No PanelGroup on the object or its ancestors lets pointer presses through.
bool groupsBlockRaycasts(const SceneObject& object);

/// Rectangle of option `index` of an open drop-down list (the list opens below the caption).
UiRect dropdownOptionRect(const Dropdown& dropdown, int index);
/// Slider value for a pointer at canvas x `x` (clamped to the slider's range).
float sliderValueAt(const Slider& slider, float x);
/// Fraction 0..1 of the slider's range its value stands at.
float sliderFraction(const Slider& slider);

}  // namespace ui
}  // namespace ch
