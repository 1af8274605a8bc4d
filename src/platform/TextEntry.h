#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Control.h"

namespace ch {

/// A one-line text entry field. Typing (typeText) applies the field's limits; setText does not.
class TextEntry : public Control {
  public:
    WidgetKind kind() const override { return WidgetKind::TextEntry; }
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    /// Characters (Unicode code points) the field holds at most; 0: no limit.
    int characterLimit = 0;
    /// UTF-8 bytes the field holds at most (a character that would not fit whole is not typed);
    /// 0: no limit.
    int byteLimit = 0;
    /// Code points that typing drops (UTF-8).
    std::string forbiddenCharacters;
    /// Shown greyed while the field is empty.
    std::string placeholder;
    float fontSize = 44.0f;  ///< canvas units

    /// Types UTF-8 text at the end as a keyboard would: control characters and forbidden ones
    /// are dropped, and typing stops at the character or byte limit. Malformed UTF-8 bytes are
    /// dropped.
    void typeText(std::string_view utf8);
    /// Deletes the last character (backspace).
    void backspace();
    /// Runs the submit actions with the current text (the Enter key).
    void submit();
    void onSubmit(std::function<void(const std::string&)> action) {
        onSubmit_.push_back(std::move(action));
    }

    // For the engine: the field has the keyboard.
    bool focused = false;

  private:
    std::string text_;
    std::vector<std::function<void(const std::string&)>> onSubmit_;
};

}  // namespace ch
