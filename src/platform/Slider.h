#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Control.h"

namespace ch {

/// A horizontal slider whose value stays within [minValue, maxValue].
class Slider : public Control {
  public:
    WidgetKind kind() const override { return WidgetKind::Slider; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    /// Changing a bound re-clamps the value (and reports a change like setValue).
    void setMinValue(float v) {
        min_ = v;
        setValue(value_);
    }
    void setMaxValue(float v) {
        max_ = v;
        setValue(value_);
    }
    float value() const { return value_; }
    /// Clamps into the range; when the value changes, the value-changed actions run at once.
    void setValue(float v) {
        const float clamped = max_ >= min_ ? std::clamp(v, min_, max_) : min_;
        if (clamped != value_) {
            value_ = clamped;
            for (auto& action : onValueChanged_) {
                action(value_);
            }
        }
    }
    void onValueChanged(std::function<void(float)> action) {
        onValueChanged_.push_back(std::move(action));
    }

    Color trackColor = Color::rgba8(30, 40, 70, 220);
    Color fillColor = Color::rgba8(0, 220, 255, 255);
    Color handleColor = Color::rgba8(240, 250, 255, 255);

  private:
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
    std::vector<std::function<void(float)>> onValueChanged_;
};

}  // namespace ch
