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

std::vector<Line> breakLines(std::u32string_view text, const Advance& advance, float maxWidth,
                             bool wrap) {
    std::vector<Line> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find(U'\n', start);
        const std::u32string_view para = text.substr(
            start, nl == std::u32string_view::npos ? std::u32string_view::npos : nl - start);
        if (wrap && maxWidth > 0.0f) {
            wrapParagraph(para, advance, maxWidth, out);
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
