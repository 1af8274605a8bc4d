#pragma once

#include <string_view>

#include "content/UiKit.h"
#include "content/assets/GameAssets.h"
#include "game/market/MarketCatalogue.h"

namespace ch {

class Scene;
class MenuTransmission;

/// What the market and the upgrade shop share: the 3D stage behind the screen, the screen's
/// control group, the top bar with the way back to the main menu, the title and the crystal
/// balance, the one-time tutorial card, and the cover that fades out on entry and back in on
/// leaving.
/// The game's own text of the shops in both languages, for labels that follow the display
/// language.
inline UiKit::Text textOf(const MarketText& t) {
    return {t.english, t.turkish};
}

class ShopChrome {
  public:
    ShopChrome(Scene& scene, UiKit& ui) : scene_(scene), ui_(ui) {}

    /// The stored sky, a directional light and the menus' music.
    void stage(const GameAssets& assets);
    /// The canvas and, on it, "GUI": the group of all the scene's controls, which fades out when
    /// the player leaves. Everything of the screen goes under it.
    SceneObject& gui();
    /// The top bar: "backToMenu" (back to the main menu after a fade), the title, and the
    /// balance label "GetMoneyTxt".
    Label& topBar(const UiKit::Text& title);
    /// The tutorial card "SkipTutorial" with its text and the dismiss button "skipTutorial";
    /// shown until dismissed once.
    SceneObject& tutorial(Vec2 position, const UiKit::Text& heading, const UiKit::Text& text);
    /// The covers over everything: "FadeOut", opaque at the start and fading out, and
    /// "FadePanel", which fades in when the player leaves; call last, so they are drawn on top.
    void cover();

  private:
    Scene& scene_;
    UiKit& ui_;
    SceneObject* canvas_ = nullptr;
    SceneObject* gui_ = nullptr;
    MenuTransmission* back_ = nullptr;
};

}  // namespace ch
