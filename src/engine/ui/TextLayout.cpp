#include "engine/ui/TextLayout.h"

namespace ch::text {

namespace {
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\r';
}

float trimmedWidth(const std::u32string& s, const Advance& advance) {
    std::size_t end = s.size();
    while (end > 0 && isSpace(s[end - 1])) {
        --end;
    }
    return widthOf(std::u32string_view(s).substr(0, end), advance);
}

void wrapParagraph(std::u32string_view para, const Advance& advance, float maxWidth,
                   std::vector<Line>& out) {
    std::u32string line;
    float lineWidth = 0.0f;  // including trailing spaces
    auto flush = [&] {
        out.push_back({line, trimmedWidth(line, advance)});
        line.clear();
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
        if (!line.empty() && lineWidth + spaceWidth + wordWidth > maxWidth) {
            flush();
        } else {
            line.append(spaces);
            lineWidth += spaceWidth;
        }
        if (wordWidth <= maxWidth || word.empty()) {
            line.append(word);
            lineWidth += wordWidth;
            continue;
        }
        // Too long for any line: break between letters.
        for (char32_t c : word) {
            const float w = advance(c);
            if (!line.empty() && lineWidth + w > maxWidth) {
                flush();
            }
            line.push_back(c);
            lineWidth += w;
        }
    }
    flush();
}
}  // namespace

float widthOf(std::u32string_view text, const Advance& advance) {
    float w = 0.0f;
    for (char32_t c : text) {
        w += advance(c);
    }
    return w;
}

Line fitLine(std::u32string_view text, const Advance& advance, float maxWidth) {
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
            std::u32string shown(text.substr(0, cut));
            shown.push_back(kEllipsis);
            return {shown, cutWidth + ellipsisWidth};
        }
    }
    std::u32string whole(text);
    return {whole, trimmedWidth(whole, advance)};
}

std::vector<Line> breakLines(std::u32string_view text, const Advance& advance, float maxWidth,
                             bool wrap, bool ellipsis) {
    std::vector<Line> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find(U'\n', start);
        const std::u32string_view para = text.substr(
            start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
        if (wrap && maxWidth > 0.0f) {
            wrapParagraph(para, advance, maxWidth, out);
        } else if (ellipsis && maxWidth > 0.0f) {
            out.push_back(fitLine(para, advance, maxWidth));
        } else {
            std::u32string s(para);
            out.push_back({s, trimmedWidth(s, advance)});
        }
        if (nl == std::u32string_view::npos) {
            break;
        }
        start = nl + 1;
    }
    return out;
}

}  // namespace ch::text
