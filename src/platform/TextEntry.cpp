/*
 * Edits a field's UTF-8 text at its end: typing appends whole code points within the limits,
 * backspace removes one, and submitting hands a copy to the subscribed actions.
 */
#include "platform/TextEntry.h"

#include "platform/protocol/Utf8.h"

namespace ch {

namespace {
std::size_t countCodePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) {
        // Continuation bytes read 10xxxxxx; skipping them counts one per code point.
        if ((static_cast<unsigned char>(c) >> 6) != 0x2) {
            ++n;
        }
    }
    return n;
}
}  // namespace

void TextEntry::typeText(std::string_view utf8) {
    std::size_t count = countCodePoints(text_);
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t codePoint = 0;
        const std::size_t len = utf8::sequenceAt(utf8, i, codePoint);
        if (len == 0) {
            ++i;
            continue;
        }
        const std::string_view cp = utf8.substr(i, len);
        i += len;
        if (utf8::isControl(codePoint) || forbiddenCharacters.find(cp) != std::string::npos) {
            continue;
        }
        if ((characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) ||
            (byteLimit > 0 && text_.size() + len > static_cast<std::size_t>(byteLimit))) {
            // Stops instead of skipping: with byteLimit 4 and "abc" held, a two-byte letter ends
            // typing, although a later "d" would fit.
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
    // Copied so that an action changing the field's text leaves what later actions receive
    // unchanged.
    const std::string current = text_;
    for (auto& action : onSubmit_) {
        action(current);
    }
}

}  // namespace ch
