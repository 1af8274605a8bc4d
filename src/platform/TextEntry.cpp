#include "platform/TextEntry.h"

#include <cstdint>

namespace ch {

namespace {
// Splits off the next UTF-8 sequence; returns its length, 0 for a malformed byte.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80           ? 1
                      : (b >> 5) == 0x6  ? 2
                      : (b >> 4) == 0xE  ? 3
                      : (b >> 3) == 0x1E ? 4
                                         : 0;
    if (len == 0 || i + len > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) {
            return 0;
        }
    }
    return len;
}

std::size_t countCodePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) >> 6) != 0x2) {
            ++n;
        }
    }
    return n;
}

bool isControl(std::string_view cp) {
    const auto b = static_cast<unsigned char>(cp[0]);
    if (cp.size() == 1) {
        return b < 0x20 || b == 0x7F;
    }
    // C1 controls U+0080..U+009F are C2 80..C2 9F.
    return cp.size() == 2 && b == 0xC2 && static_cast<unsigned char>(cp[1]) < 0xA0;
}
}  // namespace

void TextEntry::typeText(std::string_view utf8) {
    std::size_t count = countCodePoints(text_);
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t len = sequenceLength(utf8, i);
        if (len == 0) {
            ++i;
            continue;
        }
        const std::string_view cp = utf8.substr(i, len);
        i += len;
        if (isControl(cp) || forbiddenCharacters.find(cp) != std::string::npos) {
            continue;
        }
        if ((characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) ||
            (byteLimit > 0 && text_.size() + len > static_cast<std::size_t>(byteLimit))) {
            break;
        }
        text_.append(cp);
        ++count;
    }
}

void TextEntry::backspace() {
    if (text_.empty()) {
        return;
    }
    std::size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) >> 6) == 0x2) {
        --end;
    }
    text_.erase(end);
}

void TextEntry::submit() {
    const std::string current = text_;
    for (auto& action : onSubmit_) {
        action(current);
    }
}

}  // namespace ch
