/*
 * Writes the label once at creation, then compares the language after each frame and writes again
 * only when it differs.
 */
#include "game/menus/TranslateLang.h"

#include "platform/Game.h"
#include "platform/Label.h"

namespace ch {

void TranslateLang::onCreate() {
    apply();
}

void TranslateLang::onAfterFrame() {
    if (shown_ != game().language()) {
        apply();
    }
}

void TranslateLang::apply() {
    const SystemLanguage language = game().language();
    // Recorded before the label is looked up, so a missing label is not searched for every frame.
    shown_ = language;
    Label* label = object().get<Label>();
    if (label == nullptr) {
        return;
    }
    if (language == SystemLanguage::English) {
        label->text = englishTranslate;
    } else if (language == SystemLanguage::Turkish) {
        label->text = turkishTranslate;
    }
}

}  // namespace ch
