#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FunctionRef.h"

namespace ch::text {

/// One line of laid-out text: its code points and its width (trailing spaces not counted).
struct Line {
    std::u32string text;
    float width = 0.0f;
};

/// Width of one code point, in the caller's units.
using Advance = FunctionRef<float(char32_t)>;

/// Breaks text into lines: at every "\n", and, with `wrap`, between words so no line is wider
/// than `maxWidth` (a word wider than that on its own is broken between its letters). Spaces
/// where a line is broken are dropped. Without `wrap`, or with `maxWidth` <= 0, only "\n"
/// breaks.
/// With `ellipsis` and without `wrap`, each line is cut as fitLine() cuts it.
std::vector<Line> breakLines(std::u32string_view text, Advance advance, float maxWidth, bool wrap,
                             bool ellipsis = false);
/// The same into `out` (replaced): the lines it held are written over, so laying a label out
/// again reuses their room.
void breakLines(std::u32string_view text, Advance advance, float maxWidth, bool wrap, bool ellipsis,
                std::vector<Line>& out);

/// The line whole when it fits `maxWidth`, else as many of its code points as fit before an
/// ellipsis ("…", counted in the width). Measures no further than the cut: a line thousands of
/// letters long costs as much as one that fits.
Line fitLine(std::u32string_view text, Advance advance, float maxWidth);

/// Width of a run of code points.
float widthOf(std::u32string_view text, Advance advance);

}  // namespace ch::text
