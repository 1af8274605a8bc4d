#pragma once

#include <memory>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace ch {

/// The kinds of widget the interface draws, each its own look.
enum class WidgetKind { Other, Label, Image, Button, Slider, Dropdown, TextEntry };

/// Base of the user-interface widgets. A widget is a rectangle of `size` canvas units centred on
/// its object's world position (canvas units). Widgets are drawn in hierarchy order, parents
/// before children, on top of the 3D view. Their opacity and interactable flag are multiplied by
/// every PanelGroup on the way up to the root.
class Widget : public Component {
  public:
    Vec2 size{200.0f, 80.0f};  ///< canvas units
    /// Pointer presses land on this widget (and stop there) when true.
    bool raycastTarget = true;
    /// Played (as a sound effect) when a press reaches the widget: a button's press, a
    /// drop-down's opening, closing and choice.
    std::shared_ptr<const SoundClip> pressSound;

    /// The widget's own say on taking presses, before the PanelGroups above it have theirs:
    /// none for what only shows (a label, an image); a `Control` says by its interactable flag.
    virtual bool takesInput() const { return false; }
    /// Which look the interface draws it in: one call for the painter of every frame, where
    /// trying each kind by a cast would walk the classes by their names.
    virtual WidgetKind kind() const { return WidgetKind::Other; }
};

/// Marks the root of a user-interface tree (its own position is ignored: children are placed in
/// canvas units). Trees are drawn in ascending sortOrder.
class Canvas : public Component {
  public:
    int sortOrder = 0;
};

}  // namespace ch
