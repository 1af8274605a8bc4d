#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Control.h"

namespace ch {

/// A drop-down list: a caption showing the chosen option, and a list that opens on a press.
class Dropdown : public Control {
  public:
    WidgetKind kind() const override { return WidgetKind::Dropdown; }
    const std::vector<std::string>& options() const { return options_; }
    void setOptions(std::vector<std::string> options) {
        options_ = std::move(options);
        value_ =
            options_.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options_.size()) - 1);
    }
    /// Index of the chosen option.
    int value() const { return value_; }
    /// Clamped into the options; when it changes, the value-changed actions run at once.
    void setValue(int index) {
        const int clamped =
            options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
        if (clamped != value_) {
            value_ = clamped;
            for (auto& action : onValueChanged_) {
                action(value_);
            }
        }
    }
    /// The text the caption shows: the chosen option, or "" without options.
    std::string captionText() const {
        return options_.empty() ? std::string() : options_[static_cast<std::size_t>(value_)];
    }
    void onValueChanged(std::function<void(int)> action) {
        onValueChanged_.push_back(std::move(action));
    }

    float fontSize = 40.0f;  ///< canvas units

    // For the engine: the list is open.
    bool open = false;

  private:
    std::vector<std::string> options_;
    int value_ = 0;
    std::vector<std::function<void(int)>> onValueChanged_;
};

}  // namespace ch
