/*
 * Builds a two-way switch that keeps no selection variable: the buttons' colours show the choice,
 * and each press handler recolours both before asking the board for its rows.
 */
#include "content/scenes/BoardTabs.h"

#include "game/SceneNames.h"
#include "game/leaderboard/WhenStart.h"
#include "platform/Button.h"

namespace ch {

namespace {
constexpr Color kLit = Color::rgba8(0, 150, 180, 240);
constexpr Color kDim = Color::rgba8(20, 34, 58, 200);
constexpr float kGap = 20.0f;  // canvas units between the tabs
}  // namespace

void boardTabs(UiKit& ui, SceneObject& parent, WhenStart& board, Vec2 center, Vec2 size,
               const UiKit::Text& allTime, const UiKit::Text& daily) {
    // Half a tab plus half the gap: a width of 440 gives 230, leaving inner edges at -10 and +10
    // around the centre.
    const float dx = (size.x + kGap) * 0.5f;
    Button& all = ui.button(parent, names::kAllTimeTab, allTime, center - Vec2(dx, 0.0f), size);
    Button& today = ui.button(parent, names::kDailyTab, daily, center + Vec2(dx, 0.0f), size);
    // Sets colours only, without calling ShowBoard, so the board itself must start on all-time.
    all.normalColor = kLit;
    today.normalColor = kDim;
    for (Button* tab : {&all, &today}) {
        if (Label* caption = UiKit::captionOf(*tab)) {
            caption->fontSize = size.y * 0.45f;
            caption->wrap = false;
        }
    }
    // Captures by reference, so the board and both buttons must outlive these handlers.
    all.onClick([&board, &all, &today] {
        all.normalColor = kLit;
        today.normalColor = kDim;
        board.ShowBoard(protocol::Board::AllTime);
    });
    today.onClick([&board, &all, &today] {
        today.normalColor = kLit;
        all.normalColor = kDim;
        board.ShowBoard(protocol::Board::Daily);
    });
}

}  // namespace ch
