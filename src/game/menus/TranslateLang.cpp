/*
 * Picks the label's text once, at creation, so this code does not follow a later change of
 * language.
 */
#include "game/menus/TranslateLang.h"

#include "platform/Game.h"
#include "platform/Label.h"

namespace ch {

void TranslateLang::onCreate() {
    Label* label = object().get<Label>();
    if (label == nullptr) {
        return;
    }
    const SystemLanguage language = game().language();
    if (language == SystemLanguage::English) {
        label->text = englishTranslate;
    } else if (language == SystemLanguage::Turkish) {
        label->text = turkishTranslate;
    }
}

}  // namespace ch
