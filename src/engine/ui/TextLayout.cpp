/*
 * Breaks UTF-32 text into measured lines, with each width coming from the caller's advance
 * function, so maxWidth must be in the same unit. breakLines() splits at newlines and hands each
 * paragraph to word wrapping, to ellipsis fitting or to a plain copy, all writing through one
 * LineSink. Wrapping wins over the ellipsis, and neither applies unless maxWidth is above zero. A
 * line's width leaves out trailing spaces even where its text keeps them.
 */
#include "engine/ui/TextLayout.h"

namespace ch::text {

namespace {
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\r';
}

float trimmedWidth(std::u32string_view s, Advance advance) {
    std::size_t end = s.size();
    while (end > 0 && isSpace(s[end - 1])) {
        --end;
    }
    return widthOf(s.substr(0, end), advance);
}

// The lines laid so far, written over the lines a list held before, so their strings' room is
// reused: laying out a label again allocates nothing once its lines have grown.
class LineSink {
  public:
    explicit LineSink(std::vector<Line>& lines) : lines_(lines) {}
    // Lines left from an earlier, longer layout are cut off here, so the list is right only once
    // the sink is gone.
    ~LineSink() { lines_.resize(used_); }
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;

    /// A new empty line at the end.
    Line& add() {
        if (used_ == lines_.size()) {
            // Growing the vector can move its lines, so a reference from an earlier add() no
            // longer holds. wrapParagraph() finishes its old line before it asks for the next.
            lines_.emplace_back();
        }
        Line& line = lines_[used_++];
        line.text.clear();
        line.width = 0.0f;
        return line;
    }

  private:
    std::vector<Line>& lines_;
    std::size_t used_ = 0;
};

// With every advance 10 and maxWidth 50, "abcde" fits whole. "abcdefg" passes 50 at the sixth
// letter; the last cut that left room for the ellipsis was after four, so it becomes "abcd" and
// the ellipsis, 50 wide.
void fitLineInto(std::u32string_view text, Advance advance, float maxWidth, Line& out) {
    constexpr char32_t kEllipsis = U'\u2026';
    const float ellipsisWidth = advance(kEllipsis);
    // The longest start that leaves room for the ellipsis, and whether the whole line fits.
    float width = 0.0f;
    std::size_t cut = 0;
    float cutWidth = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        width += advance(text[i]);
        if (width <= maxWidth - ellipsisWidth) {
            cut = i + 1;
            cutWidth = width;
        }
        if (width > maxWidth) {
            if (text.find_first_not_of(U" \t\u00A0\r", i) == text.npos) {
                break;  // only spaces spill over, and they are not drawn
            }
            // Spaces before the ellipsis would leave it standing apart.
            while (cut > 0 && isSpace(text[cut - 1])) {
                --cut;
                cutWidth -= advance(text[cut]);
            }
            // When maxWidth is narrower than the ellipsis, cut is still 0 and the ellipsis stands
            // alone, wider than the limit.
            out.text.assign(text.substr(0, cut));
            out.text.push_back(kEllipsis);
            out.width = cutWidth + ellipsisWidth;
            return;
        }
    }
    out.text.assign(text);
    out.width = trimmedWidth(text, advance);
}

void wrapParagraph(std::u32string_view para, Advance advance, float maxWidth, LineSink& out) {
    Line* line = &out.add();
    float lineWidth = 0.0f;  // including trailing spaces
    auto flush = [&] {
        line->width = trimmedWidth(line->text, advance);
        line = &out.add();
        lineWidth = 0.0f;
    };
    std::size_t i = 0;
    while (i < para.size()) {
        // The spaces before the next word, then the word.
        std::size_t wordStart = i;
        while (wordStart < para.size() && isSpace(para[wordStart])) {
            ++wordStart;
        }
        std::size_t wordEnd = wordStart;
        while (wordEnd < para.size() && !isSpace(para[wordEnd])) {
            ++wordEnd;
        }
        const std::u32string_view spaces = para.substr(i, wordStart - i);
        const std::u32string_view word = para.substr(wordStart, wordEnd - wordStart);
        const float spaceWidth = widthOf(spaces, advance);
        const float wordWidth = widthOf(word, advance);
        i = wordEnd;
        // With advances of 10 and maxWidth 50, "ab cde" needs 20 + 10 + 30 = 60, so "cde" starts a
        // new line. The spaces at the break are dropped from both lines.
        if (!line->text.empty() && lineWidth + spaceWidth + wordWidth > maxWidth) {
            flush();
        } else {
            line->text.append(spaces);
            lineWidth += spaceWidth;
        }
        if (wordWidth <= maxWidth || word.empty()) {
            line->text.append(word);
            lineWidth += wordWidth;
            continue;
        }
        // Too long for any line: break between letters.
        for (char32_t c : word) {
            const float w = advance(c);
            // An empty line takes its letter whatever the width, so a letter wider than maxWidth
            // still gets placed. With advances of 10 and maxWidth 25, "abcde" becomes "ab", "cd"
            // and "e".
            if (!line->text.empty() && lineWidth + w > maxWidth) {
                flush();
            }
            line->text.push_back(c);
            lineWidth += w;
        }
    }
    line->width = trimmedWidth(line->text, advance);
}
}  // namespace

float widthOf(std::u32string_view text, Advance advance) {
    float w = 0.0f;
    for (char32_t c : text) {
        w += advance(c);
    }
    return w;
}

Line fitLine(std::u32string_view text, Advance advance, float maxWidth) {
    Line line;
    fitLineInto(text, advance, maxWidth, line);
    return line;
}

std::vector<Line> breakLines(std::u32string_view text, Advance advance, float maxWidth, bool wrap,
                             bool ellipsis) {
    std::vector<Line> out;
    breakLines(text, advance, maxWidth, wrap, ellipsis, out);
    return out;
}

void breakLines(std::u32string_view text, Advance advance, float maxWidth, bool wrap, bool ellipsis,
                std::vector<Line>& out) {
    LineSink sink(out);
    std::size_t start = 0;
    while (true) {
        // Text that ends in a newline yields a last empty line, and empty text yields one line,
        // because the paragraph is laid before the loop tests for the end.
        const std::size_t nl = text.find(U'\n', start);
        const std::u32string_view para = text.substr(
            start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
        if (wrap && maxWidth > 0.0f) {
            wrapParagraph(para, advance, maxWidth, sink);
        } else if (ellipsis && maxWidth > 0.0f) {
            fitLineInto(para, advance, maxWidth, sink.add());
        } else {
            Line& line = sink.add();
            line.text.assign(para);
            line.width = trimmedWidth(para, advance);
        }
        if (nl == std::u32string_view::npos) {
            break;
        }
        start = nl + 1;
    }
}

}  // namespace ch::text
