#pragma once

#include <algorithm>
#include <memory>

#include "platform/Assets.h"
#include "platform/Widget.h"

namespace ch {

/// A coloured shape or sprite, optionally drawn only in part (the fill amount).
class Image : public Widget {
  public:
    WidgetKind kind() const override { return WidgetKind::Image; }
    /// Ring: a circle's outline (the largest circle inside the rectangle); Frame: the outline
    /// of the rounded rectangle itself. Both are `ringWidth` thick.
    enum class Shape { Rect, RoundedRect, Circle, Ring, Frame };
    enum class Fill { Whole, Horizontal, Radial };

    Image() { raycastTarget = false; }

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Shape shape = Shape::RoundedRect;
    float cornerRadius = 24.0f;                 ///< canvas units (RoundedRect)
    float ringWidth = 24.0f;                    ///< canvas units (Ring)
    std::shared_ptr<const TextureData> sprite;  ///< drawn inside the shape when set
    Fill fill = Fill::Whole;

    /// 0..1: how much of the image shows (Horizontal: from the left; Radial: clockwise from the
    /// top). Clamped on every change.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace ch
