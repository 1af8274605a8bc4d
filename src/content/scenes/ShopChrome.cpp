#include "content/scenes/ShopChrome.h"

#include <string>

#include "game/market/MarketCatalogue.h"
#include "game/progression/StoreKeys.h"
#include "platform/Game.h"
#include "platform/Light.h"
#include "platform/RenderSettings.h"
#include "platform/Scene.h"

namespace ch {

void ShopChrome::stage(const GameAssets& assets) {
    Game& game = scene_.game();
    game.render().setSky(&assets.sky(read(game.store(), kCurrentSkybox)));
    SceneObject& sun = scene_.create("Directional Light");
    sun.setRotation(eulerDegrees(40.0f, -25.0f, 0.0f));
    sun.add<Light>().ambient = Color{0.3f, 0.3f, 0.42f, 1.0f};
}

Label& ShopChrome::topBar(SceneObject& canvas, std::string_view title) {
    using P = UiKit::Palette;
    Game& game = scene_.game();
    const SystemLanguage language = game.language();
    SceneObject& bar = ui_.panel(canvas, "TopBar", {0.0f, 870.0f}, {1060.0f, 150.0f});
    Button& back =
        ui_.button(bar, "backToMenu", std::string(MarketText{"BACK", "GERİ"}.shown(language)),
                   {-395.0f, 0.0f}, {230.0f, 100.0f}, [&game] { game.loadScene(0); });
    UiKit::captionOf(back)->fontSize = 40.0f;
    ui_.label(bar, "Title", std::string(title), {-20.0f, 0.0f}, {420.0f, 90.0f}, 64.0f, P::accent,
              true);
    ui_.image(bar, "CrystalIcon", {250.0f, 0.0f}, {52.0f, 52.0f}, P::accent, Image::Shape::Circle);
    ui_.image(bar, "CrystalCore", {250.0f, 0.0f}, {26.0f, 26.0f}, P::text, Image::Shape::Circle);
    return ui_.label(bar, "GetMoneyTxt", formatGeneral(read(game.store(), kCurrentMoney)),
                     {390.0f, 0.0f}, {220.0f, 80.0f}, 52.0f, P::gold, true, Label::Align::Left);
}

SceneObject& ShopChrome::tutorial(SceneObject& canvas, Vec2 position, std::string_view heading,
                                  std::string_view text) {
    using P = UiKit::Palette;
    const SystemLanguage language = scene_.game().language();
    SceneObject& card = ui_.panel(canvas, "SkipTutorial", position, {920.0f, 420.0f});
    ui_.image(card, "TutorialEdge", {0.0f, 190.0f}, {860.0f, 6.0f}, P::accent, Image::Shape::Rect);
    ui_.label(card, "TutorialTitle", std::string(heading), {0.0f, 135.0f}, {860.0f, 80.0f}, 56.0f,
              P::accent, true);
    ui_.label(card, "TutorialText", std::string(text), {0.0f, 10.0f}, {840.0f, 170.0f}, 38.0f,
              P::text);
    ui_.button(card, "skipTutorial", std::string(MarketText{"GOT IT", "ANLADIM"}.shown(language)),
               {0.0f, -140.0f}, {300.0f, 100.0f});
    return card;
}

}  // namespace ch
