/*
 * Draws three upgrade rows from the stored levels and sells the next level of each. The price
 * travels through the label itself: redraw writes it as text, onAfterFrame cuts that text into
 * pieces, and upgrade parses the second piece as the amount to charge. A change to the label's
 * wording can therefore change or block a purchase. The three public upgrade methods differ only
 * in the row they pick from powerUps.
 */
#include "game/progression/TokenSystem.h"

#include <charconv>
#include <string_view>

#include "game/menus/Shake.h"
#include "platform/Game.h"
#include "platform/Store.h"

namespace ch {

namespace {
// Cuts `text` at its colons into `pieces` (replaced). The shop does it every frame, so the
// pieces are written over the strings already there, whose room is reused.
void cutAtColons(std::string_view text, std::vector<std::string>& pieces) {
    std::size_t count = 0;
    auto put = [&](std::string_view piece) {
        if (count == pieces.size()) {
            pieces.emplace_back();
        }
        pieces[count++].assign(piece);
    };
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = text.find(':', from);
        if (colon == std::string_view::npos) {
            put(text.substr(from));
            break;
        }
        put(text.substr(from, colon - from));
        from = colon + 1;
    }
    // Drops pieces left from a longer text: when "COST: 1280" becomes "MAX" the count falls from
    // two to one, which is how upgrade knows there is no price.
    pieces.resize(count);
}

// A whole number with the spaces around it ignored ("COST: 40" gives " 40"); false for anything
// else, the empty text included.
bool parseWholeNumber(std::string_view text, int& out) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // Parsing must also reach the end of the text, or "40x" would pass as 40.
    return ec == std::errc() && ptr == end;
}
}  // namespace

// The upgrade methods index this array by position, so the order must stay jetpack, double jump,
// x2 speed.
std::array<TokenSystem::PowerUp, 3> TokenSystem::powerUps() {
    return {{
        {kCurrentJetpack,
         jetpackMoney,
         jetpackButton,
         {jpImg1, jpImg2, jpImg3, jpImg4, jpImg5, jpImg6, jpImg7, jpImg8},
         &jetpackCost},
        {kCurrentDoubleJump,
         djMoney,
         djButton,
         {djImg1, djImg2, djImg3, djImg4, djImg5, djImg6, djImg7, djImg8},
         &doublejumpCost},
        {kCurrentX2Speed,
         x2Money,
         x2Button,
         {x2Img1, x2Img2, x2Img3, x2Img4, x2Img5, x2Img6, x2Img7, x2Img8},
         &x2speedCost},
    }};
}

void TokenSystem::onAfterFrame() {
    const auto all = powerUps();
    // The pieces are kept before anything is redrawn, so a press reads the cost it was shown.
    for (const PowerUp& p : all) {
        if (p.label != nullptr) {
            cutAtColons(p.label->text, *p.cost);
        }
    }
    for (const PowerUp& p : all) {
        redraw(p);
    }
}

void TokenSystem::redraw(const PowerUp& p) {
    const int level = read(game().store(), p.level);
    // A level outside 0 to 8 leaves the row untouched; past this check the shift in costOf and the
    // index into the marks stay in range.
    if (level < 0 || level > kMaxLevel) {
        return;
    }
    if (p.label != nullptr) {
        if (level == kMaxLevel) {
            p.label->text = "MAX";
        } else {
            // Both words need their single colon, since upgrade takes the number from the piece
            // after it. Level 2 gives "COST: 40", cut into "COST" and " 40".
            const char* word = game().language() == SystemLanguage::Turkish ? "FİYAT: " : "COST: ";
            p.label->text = word + std::to_string(costOf(level));
        }
    }
    if (level == kMaxLevel && p.button != nullptr) {
        p.button->setInteractable(false);
    }
    if (p.button != nullptr) {
        p.button->dimmed = level < kMaxLevel &&
                           read(game().store(), kCurrentMoney) < static_cast<float>(costOf(level));
    }
    // Marks above the level keep the scene's colour; a reached mark stays cyan.
    for (int i = 0; i < level; ++i) {
        if (Image* mark = p.marks[static_cast<std::size_t>(i)]) {
            mark->color = kReachedMark;
        }
    }
}

void TokenSystem::upgrade(const PowerUp& p) {
    Store& store = game().store();
    const float balance = read(store, kCurrentMoney);
    int cost = 0;
    // Nothing is sold, and no refusal is given, before the first after-frame step or while the
    // pieces hold only "MAX".
    if (p.cost->size() < 2 || !parseWholeNumber((*p.cost)[1], cost)) {
        return;
    }
    // An exact balance is enough: 40 crystals at a cost of 40 buy the level and leave 0.
    if (balance >= static_cast<float>(cost)) {
        write(store, kCurrentMoney, balance - static_cast<float>(cost));
        write(store, p.level, read(store, p.level) + 1);
        if (purchaseSound != nullptr) {
            purchaseSound->play();
        }
        return;
    }
    if (refusalSound != nullptr) {
        refusalSound->play();
    }
    if (Shake* shake = p.label != nullptr ? p.label->object().get<Shake>() : nullptr) {
        shake->shake();
    }
    if (refusal != nullptr) {
        refusal->show();
    }
}

void TokenSystem::JetpackUpgrade() {
    upgrade(powerUps()[0]);
}

void TokenSystem::DoubleJumpUpgrade() {
    upgrade(powerUps()[1]);
}

void TokenSystem::x2SpeedUpgrade() {
    upgrade(powerUps()[2]);
}

}  // namespace ch
