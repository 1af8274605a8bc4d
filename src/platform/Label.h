#pragma once

#include <string>
#include <utility>

#include "platform/Widget.h"

namespace ch {

/// A text label: UTF-8 text, wrapped inside its rectangle.
class Label : public Widget {
  public:
    WidgetKind kind() const override { return WidgetKind::Label; }
    enum class Align { Left, Center, Right };

    Label() { raycastTarget = false; }
    explicit Label(std::string t) : text(std::move(t)) { raycastTarget = false; }

    std::string text;
    float fontSize = 48.0f;  ///< canvas units (height of a line)
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Align align = Align::Center;
    bool bold = false;
    bool wrap = true;
    /// Without wrap: a line wider than the label is cut to end in "…" at its edge (the text
    /// itself is kept whole).
    bool ellipsis = false;
    /// Dark outline behind the glyphs, for text over the 3D view.
    bool outline = false;
};

}  // namespace ch
