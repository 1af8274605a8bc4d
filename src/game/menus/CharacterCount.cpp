#include "game/menus/CharacterCount.h"

#include <string>

namespace ch {

namespace {
// Code points of UTF-8 text: every byte but the continuation ones starts one.
int codePoints(const std::string& text) {
    int n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    }
    return n;
}
}  // namespace

void CharacterCount::onFrame() {
    if (entry == nullptr || count == nullptr || entry->characterLimit <= 0) {
        return;
    }
    const int held = codePoints(entry->text());
    if (held == shown_) {
        return;
    }
    shown_ = held;
    count->text = std::to_string(held) + "/" + std::to_string(entry->characterLimit);
    count->color = held >= entry->characterLimit ? fullColor : normalColor;
}

}  // namespace ch
