#pragma once

#include <string>

namespace ch {

class Scene;
class SceneObject;
class GameAssets;
class UiKit;

/// Scene 0: the main menu, with the user-name entry and the settings screen.
void buildMainMenuScene(Scene& scene, const GameAssets& assets);

// Shared by the menu-like scenes (the main menu and the leaderboard).

/// The game's own text in the display language: Turkish for Turkish, English otherwise.
std::string menuText(const Scene& scene, const char* english, const char* turkish);

/// The 3D stage behind a menu: the light and a few glowing platforms drifting in the dark, all
/// in the equipped platform skin.
void buildMenuBackdrop(Scene& scene, const GameAssets& assets);

/// The scene's canvas with its controls under one fading group (`guiName`; the fades' guiGroup).
struct MenuLayers {
    SceneObject* canvas;
    SceneObject* gui;
};
MenuLayers buildMenuLayers(UiKit& ui, const char* guiName);

/// The cover that fades over everything on leaving ("FadePanel"): made last so it draws on top,
/// switched off and clear until a fade uses it.
void buildMenuCover(UiKit& ui, SceneObject& canvas);

}  // namespace ch
