#include "game/leaderboard/SetUserName.h"

#include <string>

#include "game/SceneNames.h"
#include "game/leaderboard/WhenStart.h"
#include "game/progression/StoreKeys.h"
#include "platform/Game.h"

namespace ch {

namespace {
constexpr float kGift = 2000.0f;  // crystals

enum class Case { Upper, Lower };

// ASCII letters only, whatever the C locale says (a Turkish locale would map 'i' otherwise);
// bytes of other UTF-8 letters stay as they are.
std::string withCase(std::string text, Case to) {
    for (char& c : text) {
        if (to == Case::Upper && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (to == Case::Lower && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The code as the build gives it, ALL UPPER and all lower; any other capitalisation gives
// nothing. An empty code turns the gift off (an empty entry must never match it).
bool isGiftCode(const std::string& text, const std::string& code) {
    if (code.empty()) {
        return false;
    }
    return text == code || text == withCase(code, Case::Upper) ||
           text == withCase(code, Case::Lower);
}
}  // namespace

void SetUserName::onCreate() {
    if (userNameTxt != nullptr) {
        userNameTxt->text = read(game().store(), kUserName);
    }
}

void SetUserName::setUserName() {
    if (inp == nullptr) {
        return;
    }
    Store& store = game().store();
    const std::string entered = inp->text();

    if (read(store, kKorvune) == 0 && isGiftCode(entered, game().config().giftCode)) {
        write(store, kCurrentMoney, read(store, kCurrentMoney) + kGift);
        write(store, kKorvune, 1);
    }

    if (entered.empty()) {
        return;
    }
    // The old name's row goes first, and the new name is posted only once the server has
    // answered the delete: re-entering the current name then keeps its row.
    const std::string oldName = read(store, kUserName);
    write(store, kUserName, entered);
    if (auto* board = findComponent<WhenStart>(names::kBoard)) {
        start(board->ReplaceName(oldName, read(store, kUserName)));
    }
    if (userNameTxt != nullptr) {
        userNameTxt->text = read(store, kUserName);
    }
}

}  // namespace ch
