#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ch::text {

/// One line of laid-out text: its code points and its width (trailing spaces not counted).
struct Line {
    std::u32string text;
    float width = 0.0f;
};

/// Width of one code point, in the caller's units.
using Advance = std::function<float(char32_t)>;

/// Breaks text into lines: at every "\n", and, with `wrap`, between words so no line is wider
/// than `maxWidth` (a word wider than that on its own is broken between its letters). Spaces
/// where a line is broken are dropped. Without `wrap`, or with `maxWidth` <= 0, only "\n"
/// breaks.
std::vector<Line> breakLines(std::u32string_view text, const Advance& advance, float maxWidth,
                             bool wrap);

/// Width of a run of code points.
float widthOf(std::u32string_view text, const Advance& advance);

}  // namespace ch::text
