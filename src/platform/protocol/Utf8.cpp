/*
 * Validates UTF-8 and converts it for decoding, display and logging. sequenceAt is the one judge
 * of what is well formed; forEachSequence walks a text with it and passes each piece to a
 * converter's callback. The callbacks therefore differ only in what they append, and none of them
 * handles indexes or lengths.
 */
#include "platform/protocol/Utf8.h"

namespace ch::utf8 {

// Needs `i` to be below the text's size. `codePoint` is written only on success, so callers go by
// the returned length.
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        codePoint = b;
        return 1;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    // Lower bound for the chosen length, which exposes overlong forms: E0 80 80 has three bytes
    // but yields 0, below 0x800.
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
    // Tested before the loop so that a sequence cut off by the end of the text is never read past
    // it.
    bool ok = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        ok = (c & 0xC0) == 0x80;
        // Each continuation byte adds six bits: F0 9F 98 80 goes 0, 0x1F, 0x7D8, 0x1F600.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Surrogates fit the three-byte pattern and values past U+10FFFF the four-byte one, so both
    // need their own test.
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    codePoint = cp;
    return len;
}

bool isControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

namespace {
// Walks `text` a sequence at a time: each well-formed sequence as its bytes and code point, each
// malformed byte on its own (wellFormed false), so every reader goes on after a bad byte alike.
template <typename F>
void forEachSequence(std::string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = sequenceAt(text, i, cp);
        // For a malformed byte `cp` is still 0, which looks like a real NUL; callbacks must test
        // the flag first.
        f(text.substr(i, len == 0 ? 1 : len), cp, len != 0);
        i += len == 0 ? 1 : len;
    }
}
}  // namespace

std::u32string decode(std::string_view text) {
    std::u32string out;
    decode(text, out);
    return out;
}

void decode(std::string_view text, std::u32string& out) {
    out.clear();
    // Bytes are never fewer than code points, so the appends below need no further growth.
    out.reserve(text.size());
    forEachSequence(text, [&](std::string_view, char32_t cp, bool wellFormed) {
        out.push_back(wellFormed ? cp : kReplacement);
    });
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    forEachSequence(text, [&](std::string_view bytes, char32_t cp, bool wellFormed) {
        if (!wellFormed) {
            out += "\xEF\xBF\xBD";  // U+FFFD
        } else if (!isControl(cp)) {
            // Appends the original bytes, so nothing has to be encoded again.
            out.append(bytes);
        }
    });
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
    forEachSequence(text, [&](std::string_view bytes, char32_t cp, bool wellFormed) {
        // Handled before the switch, where the zero code point would pass for a control character.
        if (!wellFormed) {
            hex(bytes);
            return;
        }
        switch (cp) {
            // Without doubling, a typed backslash and "n" would read like an escaped newline.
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
                    // DEL gives \x7F, while a C1 character gives two escapes, one for each of its
                    // bytes.
                    hex(bytes);
                } else {
                    out.append(bytes);
                }
        }
    });
    return out;
}

}  // namespace ch::utf8
