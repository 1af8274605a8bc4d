/*
 * Reads UTF-8 strictly and turns it into code points, displayable text or one-line log text. The
 * three converters share one loop: sequenceAt judges the bytes at the current index, and a length
 * of 0 makes the caller deal with one byte and move on by one. That step keeps the loop advancing
 * on malformed input.
 */
#include "platform/Utf8.h"

namespace ch::utf8 {

// The caller must keep `i` below the text's size, since the first byte is read unchecked. On
// failure `codePoint` is left as it was.
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        codePoint = b;
        return 1;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    // Smallest value that needs this length; anything lower is an overlong form, such as C0 80 for
    // zero.
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        cp = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        cp = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        cp = b & 0x07;
        min = 0x10000;
    }
    // The length is checked before the loop reads further bytes. It is still 0 for a stray
    // continuation byte or a lead byte from F8 up.
    bool ok = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        ok = (c & 0xC0) == 0x80;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    codePoint = cp;
    return len;
}

bool isControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    // Each code point takes at least one byte, so this is always room enough.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = sequenceAt(text, i, cp);
        // The bytes E2 82 41 give two replacements and then "A", as only the bad byte is passed
        // over.
        out.push_back(len == 0 ? kReplacement : cp);
        i += len == 0 ? 1 : len;
    }
    return out;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = sequenceAt(text, i, cp);
        if (len == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
            continue;
        }
        if (!isControl(cp)) {
            out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

std::string escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    auto hex = [&](std::string_view bytes) {
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = sequenceAt(text, i, cp);
        if (len == 0) {
            hex(text.substr(i, 1));
            ++i;
            continue;
        }
        switch (cp) {
            // Doubled so that a backslash followed by "n" in the text stays distinct from an
            // escaped newline.
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            default:
                if (isControl(cp)) {
                    // Writes the encoded bytes, not the code point: U+0085 becomes \xC2\x85.
                    hex(text.substr(i, len));
                } else {
                    out.append(text.substr(i, len));
                }
        }
        i += len;
    }
    return out;
}

}  // namespace ch::utf8
