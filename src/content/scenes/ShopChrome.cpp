/*
 * Builds what the shop screens share: sky, light and music behind, then the control group, the top
 * bar, the tutorial card and the fading covers. The calls lean on one another through three
 * pointers: gui() fills canvas_ and gui_, which the later calls dereference, and topBar() fills
 * back_. cover() reads them to tie the back button to the fade that plays on leaving, so the order
 * has to be gui(), topBar(), then cover().
 */
#include "content/scenes/ShopChrome.h"

#include "content/scenes/MainMenuScene.h"

#include <string>

#include "game/SceneNames.h"
#include "platform/Input.h"

#include "game/market/MarketCatalogue.h"
#include "game/menus/FadeOut.h"
#include "game/menus/GetMoneyTxt.h"
#include "game/menus/MenuTransmission.h"
#include "game/menus/SkipTutorial.h"
#include "game/progression/StoreKeys.h"
#include "platform/Game.h"
#include "platform/Light.h"
#include "platform/RenderSettings.h"
#include "platform/Scene.h"
#include "platform/SceneId.h"

namespace ch {

void ShopChrome::stage(const GameAssets& assets) {
    Game& game = scene_.game();
    // The engine clears the sky before it builds a scene, so the stored one has to be set again
    // here.
    game.render().setSky(&assets.sky(read(game.store(), kCurrentSkybox)));
    SceneObject& sun = scene_.create("Directional Light");
    sun.setRotation(eulerDegrees(40.0f, -25.0f, 0.0f));
    sun.add<Light>().ambient = Color{0.3f, 0.3f, 0.42f, 1.0f};
    menuMusic(scene_, assets);
}

SceneObject& ShopChrome::gui() {
    canvas_ = &ui_.canvas();
    gui_ = &ui_.holder(*canvas_, "GUI", Vec2(0.0f));
    gui_->add<PanelGroup>();
    return *gui_;
}

Label& ShopChrome::topBar(const UiKit::Text& title) {
    using P = UiKit::Palette;
    // Offsets run from the bar's centre: the button covers -510 to -280, the title -230 to 190,
    // the icon 220 to 280 and the balance 280 to 500, within the bar's half width of 530.
    SceneObject& bar = ui_.panel(*gui_, "TopBar", {0.0f, 870.0f}, {1060.0f, 150.0f});
    Button& back = ui_.button(bar, names::kBackToMenu, textOf(MarketText{"BACK", "GERİ"}),
                              {-395.0f, 0.0f}, {230.0f, 100.0f});
    UiKit::captionOf(back)->fontSize = 40.0f;
    UiKit::backKey(back);
    back_ = &back.object().add<MenuTransmission>();
    back_->loadLevel = toIndex(SceneId::MainMenu);
    // Copies the component's pointer instead of capturing `this`: the chrome is a local of
    // buildUpgradeShopScene and is gone by the time of a press, while the component lives on the
    // button's object.
    back.onClick([t = back_] { t->Click(); });
    ui_.label(bar, "Title", title, {-20.0f, 0.0f}, {420.0f, 90.0f}, 64.0f, P::accent, true);
    ui_.crystalIcon(bar, "CrystalIcon", {250.0f, 0.0f}, 60.0f);
    Label& balance = ui_.label(bar, names::kBalance, "0", {390.0f, 0.0f}, {220.0f, 80.0f}, 52.0f,
                               P::gold, true, Label::Align::Left);
    balance.object().add<GetMoneyTxt>();
    return balance;
}

SceneObject& ShopChrome::tutorial(Vec2 position, const UiKit::Text& heading,
                                  const UiKit::Text& text) {
    using P = UiKit::Palette;
    // The card stands on a shade over the whole screen, which fades with it and keeps presses
    // from reaching the scene behind until the card is dismissed.
    SceneObject& shade =
        ui_.panel(*gui_, names::kTutorialCard, {0.0f, 0.0f}, {kCanvasWidth, kCanvasHeight});
    Image& shadeImage = *shade.get<Image>();
    shadeImage.color = P::cover.withAlpha(0.6f);
    shadeImage.shape = Image::Shape::Rect;
    shadeImage.raycastTarget = true;
    SceneObject& card = ui_.panel(shade, "TutorialCard", position, {920.0f, 420.0f});
    card.get<Image>()->color = P::panel.withAlpha(0.97f);
    ui_.image(card, "TutorialEdge", {0.0f, 190.0f}, {860.0f, 6.0f}, P::accent, Image::Shape::Rect);
    ui_.label(card, "TutorialTitle", heading, {0.0f, 135.0f}, {860.0f, 80.0f}, 56.0f, P::accent,
              true);
    ui_.label(card, "TutorialText", text, {0.0f, 10.0f}, {840.0f, 170.0f}, 38.0f, P::text);
    // Sits on the shade, not on the card, so that its panel and group take in the card as a child.
    // The button's handler can hold it by reference because the shade's object keeps it.
    auto& skip = shade.add<SkipTutorial>();
    skip.panel = &shade;
    skip.panelGroup = shade.get<PanelGroup>();
    // The back key closes the card first.
    UiKit::backKey(ui_.button(card, names::kTutorialButton, textOf(MarketText{"GOT IT", "ANLADIM"}),
                              {0.0f, -140.0f}, {300.0f, 100.0f}, [&skip] { skip.skipTutorial(); }));
    return shade;
}

void ShopChrome::cover() {
    SceneObject& cover = ui_.cover(*canvas_, names::kEntryCover, 1.0f);
    auto& fade = cover.add<FadeOut>();
    fade.panel = &cover;
    fade.cg = cover.get<PanelGroup>();
    fade.bolumSayisi = scene_.index();
    // Leaving fills a cover of its own: the entry cover's fade would take back what the leaving
    // fade gives it, frame by frame, and switch it off again.
    SceneObject& leave = ui_.cover(*canvas_, "FadePanel", 0.0f);
    leave.setActive(false);
    // Null when topBar() was not called; the leaving cover then stays tied to no button.
    if (back_ != nullptr) {
        back_->panel = &leave;
        back_->guiGroup = gui_->get<PanelGroup>();
        back_->fadeGroup = leave.get<PanelGroup>();
    }
}

}  // namespace ch
