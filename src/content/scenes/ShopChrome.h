#pragma once

#include <string_view>

#include "content/UiKit.h"
#include "content/assets/GameAssets.h"

namespace ch {

class Scene;

/// What the market and the upgrade shop share: the 3D stage behind the screen, the top bar with
/// the way back to the main menu, the title and the crystal balance, and the one-time tutorial
/// card.
class ShopChrome {
  public:
    ShopChrome(Scene& scene, UiKit& ui) : scene_(scene), ui_(ui) {}

    /// The stored sky and a directional light.
    void stage(const GameAssets& assets);
    /// The top bar on `canvas`: "backToMenu" (loads the main menu), the title, and the balance
    /// label on the object "GetMoneyTxt", which starts with the stored balance.
    Label& topBar(SceneObject& canvas, std::string_view title);
    /// The tutorial card "SkipTutorial" (a panel group) with its text and the dismiss button
    /// "skipTutorial" (bound by the tutorial behaviour).
    SceneObject& tutorial(SceneObject& canvas, Vec2 position, std::string_view heading,
                          std::string_view text);

  private:
    Scene& scene_;
    UiKit& ui_;
};

}  // namespace ch
