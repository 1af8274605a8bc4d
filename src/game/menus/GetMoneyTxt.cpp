/*
 * Rewrites the label on its own object from the stored balance each frame.
 */
#include "game/menus/GetMoneyTxt.h"

#include "game/progression/StoreKeys.h"
#include "platform/Game.h"
#include "platform/Label.h"

namespace ch {

void GetMoneyTxt::onFrame() {
    Label* label = object().get<Label>();
    if (label == nullptr) {
        return;
    }
    const float balance = read(game().store(), kCurrentMoney);
    label->text = formatGeneral(balance);
    // Replaces the text just set: a balance of 2000000000 shows as "999999999+".
    if (balance > 1000000000.0f) {
        label->text = "999999999+";
    }
}

}  // namespace ch
