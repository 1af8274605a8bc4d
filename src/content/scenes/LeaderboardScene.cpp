#include "content/scenes/LeaderboardScene.h"

#include <array>
#include <string>

#include "content/UiKit.h"
#include "content/assets/GameAssets.h"
#include "content/scenes/BoardTabs.h"
#include "content/scenes/MainMenuScene.h"
#include "game/SceneNames.h"
#include "game/leaderboard/WhenStart.h"
#include "game/progression/StoreKeys.h"
#include "platform/Camera.h"
#include "platform/Game.h"
#include "platform/RenderSettings.h"
#include "platform/Scene.h"

namespace ch {

namespace {
using Palette = UiKit::Palette;

constexpr int kRows = 10;
constexpr float kFirstRowY = 545.0f;  // canvas units
// Row centres run from 545 down to 545 - 9 * 118 = -517. With backs 104 high the rows span 597 to
// -569, inside the board's 645 to -645; a larger step or more rows must still fit there.
constexpr float kRowStep = 118.0f;    // canvas units between rows

// Gold, silver and bronze for the podium; the rest in the house cyan.
Color rankColour(int rank) {
    switch (rank) {
        case 1:
            return Palette::gold;
        case 2:
            return Color::rgba8(200, 215, 235);
        case 3:
            return Color::rgba8(230, 140, 70);
        default:
            return Palette::accent;
    }
}
}  // namespace

void buildLeaderboardScene(Scene& scene, const GameAssets& assets) {
    Game& game = scene.game();
    // The sky the player chose in the settings, as the run and the shops show it.
    game.render().setSky(&assets.sky(read(game.store(), kCurrentSkybox)));

    SceneObject& camera = scene.create("Main Camera");
    camera.setPosition({0.0f, 1.0f, -6.0f});
    camera.add<Camera>();
    buildMenuBackdrop(scene, assets);
    menuMusic(scene, assets);

    UiKit ui(scene, assets);
    const MenuLayers layers = buildMenuLayers(ui, "LeaderboardGUI");
    SceneObject& gui = *layers.gui;

    ui.label(gui, "Title", menuText("LEADERBOARD", "SKOR TABLOSU"), {0.0f, 810.0f},
             {1040.0f, 130.0f}, 96.0f, Palette::accent, true)
        .wrap = false;

    SceneObject& board = ui.panel(gui, "Board", {0.0f, 0.0f}, {940.0f, 1290.0f});
    ui.image(board, "BoardEdge", {0.0f, 0.0f}, {940.0f, 1290.0f}, Palette::accentSoft,
             Image::Shape::Frame)
        .ringWidth = 3.0f;

    // The rows: a rank badge and the label the controller writes "name(score)" into. Until the
    // table arrives (or when the server cannot be reached) they show a dash.
    std::array<Label*, kRows> rows{};
    for (int k = 0; k < kRows; ++k) {
        const float y = kFirstRowY - kRowStep * static_cast<float>(k);
        const int rank = k + 1;
        if (k % 2 == 0) {
            ui.image(board, "RowBack" + std::to_string(rank), {0.0f, y}, {880.0f, 104.0f},
                     Color::rgba8(20, 40, 70, 140));
        }
        ui.image(board, "RankBadge" + std::to_string(rank), {-370.0f, y}, {84.0f, 84.0f},
                 rankColour(rank).withAlpha(0.25f), Image::Shape::Circle);
        ui.label(board, "Rank" + std::to_string(rank), std::to_string(rank), {-370.0f, y},
                 {84.0f, 84.0f}, 44.0f, rankColour(rank), true)
            .wrap = false;
        Label& row = ui.label(
            board, names::kBoardRows[static_cast<std::size_t>(k)], "—", {60.0f, y}, {720.0f, 96.0f},
            46.0f, rank <= 3 ? rankColour(rank) : Palette::text, rank <= 3, Label::Align::Left);
        row.wrap = false;
        // Whatever the server sends stays on its row.
        row.ellipsis = true;
        rows[static_cast<std::size_t>(k)] = &row;
    }

    SceneObject& controllerObject = scene.create(names::kBoard);
    auto& controller = controllerObject.add<WhenStart>();
    // A row is pressed to watch its run, as the server keeps it.
    for (int k = 0; k < kRows; ++k) {
        Button& tap = rows[static_cast<std::size_t>(k)]->object().add<Button>();
        tap.size = {880.0f, 104.0f};
        tap.normalColor = Color::rgba8(0, 0, 0, 0);
        tap.pressedColor = Palette::accent.withAlpha(0.25f);
        tap.borderColor = Color::rgba8(0, 0, 0, 0);
        tap.pressSound = assets.sound(GameAssets::Sound::Button);
        tap.onClick([&controller, k] { controller.start(controller.WatchRow(k)); });
    }
    // The player's place on the board shown, under its rows.
    Label& rank = ui.label(board, names::kRank, menuText("You: -", "Sen: -"), {0.0f, -590.0f},
                           {880.0f, 60.0f}, 40.0f, Palette::textDim, true);
    rank.wrap = false;
    controller.rankTxt = &rank;
    boardTabs(ui, gui, controller, {0.0f, 705.0f}, {440.0f, 76.0f},
              menuText("ALL-TIME TOP 10", "TÜM ZAMANLAR"), menuText("TODAY'S TOP 10", "BUGÜN"));
    controller.birinci = rows[0];
    controller.ikinci = rows[1];
    controller.ucuncu = rows[2];
    controller.dorduncu = rows[3];
    controller.besinci = rows[4];
    controller.altinci = rows[5];
    controller.yedinci = rows[6];
    controller.sekizinci = rows[7];
    controller.dokuzuncu = rows[8];
    controller.onuncu = rows[9];

    UiKit::backKey(sceneChangeButton(ui, layers, names::kGoMenu, menuText("BACK", "GERİ"),
                                     {0.0f, -780.0f}, {420.0f, 130.0f}, SceneId::MainMenu));
}

}  // namespace ch
