/*
 * Builds the upgrade shop: a lit 3D showcase of three tokens behind a screen with one row per
 * power-up. A single TokenSystem holds the shop's state, and a table of pointers to its members
 * lets one function build the three rows and store their labels, buttons and marks in the matching
 * fields. Presses go from a row's button straight to that row's upgrade method. The engine starts
 * the scene only after the builder returns, so the TokenSystem can be added first and have its
 * fields filled afterwards.
 */
#include "content/scenes/UpgradeShopScene.h"

#include <array>
#include <string>

#include "content/UiKit.h"
#include "content/assets/GameAssets.h"
#include "content/scenes/ShopChrome.h"
#include "game/SceneNames.h"
#include "game/market/MarketCatalogue.h"
#include "game/menus/Shake.h"
#include "game/progression/TokenSystem.h"
#include "game/progression/UpgradeNote.h"
#include "platform/Camera.h"
#include "platform/Game.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "platform/SoundSource.h"

namespace ch {

namespace {
using P = UiKit::Palette;

/// A level mark not reached yet: a dim blue well below the cyan of a reached one.
constexpr Color kDimMark = Color::rgba8(34, 52, 86, 255);

// One row of the shop as data. The pointers to members say which TokenSystem fields the row fills
// and which method its button calls, so another power-up needs a table entry and its fields, not a
// second copy of shopRow.
struct Row {
    const char* prefix;  // of the mark names: jpImg1..8
    PowerUpKind kind;
    const char* label;   // cost label object
    const char* button;  // upgrade button object
    MarketText title;
    GameAssets::Token token;
    Label* TokenSystem::*labelField;
    Button* TokenSystem::*buttonField;
    // Index 0 holds the field of mark 1, and so on up to index 7 for mark 8.
    std::array<Image * TokenSystem::*, 8> marks;
    void (TokenSystem::*upgrade)();
};

// Builds one row and writes its label, button and eight marks into `shop`. Nothing here reads a
// stored level: the cost, the note and the marks start as they stand at level 0.
void shopRow(UiKit& ui, SceneObject& parent, const Row& row, float y, TokenSystem& shop,
             const GameAssets& assets, SystemLanguage language) {
    SceneObject& panel =
        ui.panel(parent, std::string(row.button) + "Row", {0.0f, y}, {1020.0f, 330.0f});
    // The icon takes its colour from the token's own material, so it matches the mesh in the
    // showcase.
    const Color glow = assets.tokenMaterial(row.token).emission;
    ui.image(panel, std::string(row.button) + "Icon", {-410.0f, 45.0f}, {130.0f, 130.0f}, glow,
             Image::Shape::Ring)
        .ringWidth = 14.0f;
    ui.image(panel, std::string(row.button) + "IconCore", {-410.0f, 45.0f}, {70.0f, 70.0f}, glow,
             Image::Shape::Circle);
    ui.label(panel, std::string(row.button) + "Title", textOf(row.title), {-60.0f, 90.0f},
             {540.0f, 70.0f}, 52.0f, P::text, true, Label::Align::Left);
    // Joined into one string in the language passed in, unlike the title and the button caption,
    // which are given both languages.
    const std::string cost = std::string(MarketText{"COST: ", "FİYAT: "}.shown(language)) +
                             std::to_string(TokenSystem::costOf(0));
    shop.*row.labelField = &ui.label(panel, row.label, cost, {-60.0f, 20.0f}, {540.0f, 60.0f},
                                     44.0f, P::gold, true, Label::Align::Left);
    // Too few crystals shake the cost.
    (shop.*row.labelField)->object().add<Shake>();
    // What the next level gives.
    auto& note = panel.add<UpgradeNote>();
    note.kind = row.kind;
    note.note =
        &ui.label(panel, std::string(row.button) + "Note", UpgradeNote::text(row.kind, 0, language),
                  {40.0f, -45.0f}, {740.0f, 50.0f}, 38.0f, P::textDim, true, Label::Align::Left);
    // One line only: the note spans y -70 to -20 and the marks begin at -81, so a wrapped second
    // line would run into them.
    note.note->wrap = false;
    // The handler copies the method pointer because `row` belongs to the builder's local table,
    // which is gone when the button is pressed. The shop is held by reference, as a component of
    // the scene.
    Button& up =
        ui.button(panel, row.button, textOf(MarketText{"UPGRADE", "YÜKSELT"}), {335.0f, 50.0f},
                  {270.0f, 120.0f}, [&shop, op = row.upgrade] { (shop.*op)(); });
    UiKit::captionOf(up)->fontSize = 42.0f;
    shop.*row.buttonField = &up;
    // Marks are 100 wide at a pitch of 115, leaving gaps of 15. The first centre is -402.5 and the
    // last -402.5 + 115 * 7 = 402.5, so the strip is centred in the panel. Names count from 1,
    // hence i + 1.
    for (int i = 0; i < 8; ++i) {
        Image& mark = ui.image(panel, std::string(row.prefix) + std::to_string(i + 1),
                               {-402.5f + 115.0f * static_cast<float>(i), -100.0f}, {100.0f, 38.0f},
                               kDimMark);
        mark.cornerRadius = 12.0f;
        shop.*row.marks[static_cast<std::size_t>(i)] = &mark;
    }
}

// Behind the screen: the three tokens over a platform, in the strip under the top bar.
void buildShowcase(Scene& scene, const GameAssets& assets) {
    SceneObject& camera = scene.create("Main Camera");
    camera.setPosition({0.0f, 0.0f, -7.0f});
    camera.add<Camera>();
    SceneObject& showcase = scene.create("Showcase");
    showcase.setPosition({0.0f, 2.55f, 0.0f});
    const GameAssets::Token tokens[3] = {GameAssets::Token::Jetpack, GameAssets::Token::DoubleJump,
                                         GameAssets::Token::X2Score};
    for (int i = 0; i < 3; ++i) {
        SceneObject& token = scene.create("ShowcaseToken" + std::to_string(i + 1), &showcase);
        // Gives x = -1.4, 0 and 1.4, centred on the showcase; with its height of 2.55 the tokens
        // stand at y = 2.8.
        token.setLocalPosition({-1.4f + 1.4f * static_cast<float>(i), 0.25f, 0.0f});
        // The right-hand rotation acts first: the mesh is set upright, then tilted and turned.
        token.setLocalRotation(eulerDegrees(15.0f, 30.0f, 0.0f) * GameAssets::tokenUpright());
        token.setLocalScale(Vec3(0.8f));
        token.add<MeshRenderer>(assets.tokenMesh(tokens[i]), assets.tokenMaterial(tokens[i]));
    }
    SceneObject& base = scene.create("ShowcasePlatform", &showcase);
    // Lower than the tokens and half a unit farther from the camera, so it stays behind them.
    base.setLocalPosition({0.0f, -0.45f, 0.5f});
    base.setLocalRotation(eulerDegrees(-80.0f, 0.0f, 0.0f));
    base.add<MeshRenderer>(assets.platformMesh(2), assets.platformMaterial(2));
}
}  // namespace

void buildUpgradeShopScene(Scene& scene, const GameAssets& assets) {
    const SystemLanguage language = scene.game().language();
    UiKit ui(scene, assets);
    ShopChrome chrome(scene, ui);
    chrome.stage(assets);

    buildShowcase(scene, assets);

    SceneObject& shopObject = scene.create("TokenSystem");
    auto& shop = shopObject.add<TokenSystem>();
    // Both sources sit on the same object, so the shop tells them apart by these two pointers and
    // not by looking up the component type.
    shop.purchaseSound = &shopObject.add<SoundSource>(assets.sound(GameAssets::Sound::Purchase));
    shop.refusalSound = &shopObject.add<SoundSource>(assets.sound(GameAssets::Sound::Refusal));

    SceneObject& gui = chrome.gui();
    chrome.topBar(textOf(MarketText{"UPGRADES", "GELİŞTİR"}));
    // Listed from top to bottom of the screen. The values are matched to Row's fields by position,
    // and the label and button names have the same type, so swapping them would still compile. The
    // third row pairs the kind X2Speed with the token X2Score.
    const Row rows[3] = {
        {"jpImg",
         PowerUpKind::Jetpack,
         "jetpackMoney",
         names::kJetpackUpgrade,
         {"JETPACK", "JETPACK"},
         GameAssets::Token::Jetpack,
         &TokenSystem::jetpackMoney,
         &TokenSystem::jetpackButton,
         {&TokenSystem::jpImg1, &TokenSystem::jpImg2, &TokenSystem::jpImg3, &TokenSystem::jpImg4,
          &TokenSystem::jpImg5, &TokenSystem::jpImg6, &TokenSystem::jpImg7, &TokenSystem::jpImg8},
         &TokenSystem::JetpackUpgrade},
        {"djImg",
         PowerUpKind::DoubleJump,
         "djMoney",
         names::kDoubleJumpUpgrade,
         {"DOUBLE JUMP", "ÇİFT ZIPLAMA"},
         GameAssets::Token::DoubleJump,
         &TokenSystem::djMoney,
         &TokenSystem::djButton,
         {&TokenSystem::djImg1, &TokenSystem::djImg2, &TokenSystem::djImg3, &TokenSystem::djImg4,
          &TokenSystem::djImg5, &TokenSystem::djImg6, &TokenSystem::djImg7, &TokenSystem::djImg8},
         &TokenSystem::DoubleJumpUpgrade},
        {"x2Img",
         PowerUpKind::X2Speed,
         "x2Money",
         names::kX2SpeedUpgrade,
         {"X2 SPEED", "X2 HIZ"},
         GameAssets::Token::X2Score,
         &TokenSystem::x2Money,
         &TokenSystem::x2Button,
         {&TokenSystem::x2Img1, &TokenSystem::x2Img2, &TokenSystem::x2Img3, &TokenSystem::x2Img4,
          &TokenSystem::x2Img5, &TokenSystem::x2Img6, &TokenSystem::x2Img7, &TokenSystem::x2Img8},
         &TokenSystem::x2SpeedUpgrade},
    };
    for (int i = 0; i < 3; ++i) {
        // Row centres fall at y = 300, -90 and -480. Being 330 high, the rows leave gaps of 60 and
        // end at -645, above the toast, whose top edge is at -692. The first row's top at 465
        // leaves the strip up to the bar's lower edge at 795 for the showcase.
        shopRow(ui, gui, rows[i], 300.0f - 390.0f * static_cast<float>(i), shop, assets, language);
    }
    // Too few crystals for a level: said where the eye is, under the rows.
    shop.refusal = &ui.toast(gui, "notEnough",
                             textOf(MarketText{"Not enough crystals", "Yeterli kristal yok"}),
                             {0.0f, -740.0f}, {760.0f, 96.0f});

    // Added after the rows so that its shade lies over them. The wording states the price rule, so
    // a change to TokenSystem::costOf has to be carried over to both languages.
    chrome.tutorial(
        {0.0f, -20.0f}, textOf(MarketText{"UPGRADES", "GELİŞTİR"}),
        textOf(MarketText{"Spend crystals to make each power-up stronger. Every level costs "
                          "twice the one before.",
                          "Güçlendirmeleri kristallerle yükselt. Her seviye bir öncekinin "
                          "iki katı tutar."}));
    // Stays last: it has to lie over the card as well, and it needs the back button made by
    // topBar().
    chrome.cover();
}

}  // namespace ch
