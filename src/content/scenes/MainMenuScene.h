#pragma once

#include "content/UiKit.h"

#include <string>

#include "platform/Math.h"
#include "platform/SceneId.h"

namespace ch {

class Scene;
class SceneObject;
class GameAssets;
class UiKit;
class Button;
class PanelGroup;

/// Scene 0: the main menu, with the user-name entry and the settings screen.
void buildMainMenuScene(Scene& scene, const GameAssets& assets);

// Shared by the menu-like scenes (the main menu and the leaderboard).

/// The game's own text in both languages; labels made from it follow the display language.
UiKit::Text menuText(const char* english, const char* turkish);

/// The 3D stage behind a menu: the light and a few glowing platforms drifting in the dark, all
/// in the equipped platform skin.
void buildMenuBackdrop(Scene& scene, const GameAssets& assets);

/// The menus' music loop ("SceneMusic"), shared by the main menu, the market, the upgrade shop
/// and the leaderboard: it goes on from one to the next.
void menuMusic(Scene& scene, const GameAssets& assets);

/// The user interface of a menu-like scene: its controls under one fading group (the fades'
/// guiGroup), and above them, on a canvas of their own, the cover that fades out on entering
/// ("EnterCover", with its FadeOut) and the one that fades in on leaving ("FadePanel", switched
/// off and clear until a scene change uses it).
struct MenuLayers {
    SceneObject* canvas;
    SceneObject* gui;
    PanelGroup* guiGroup;
    SceneObject* leaveCover;
    PanelGroup* leaveGroup;
};
MenuLayers buildMenuLayers(UiKit& ui, const char* guiName);

/// A button that fades the scene out and changes to scene `target` (a MenuTransmission on
/// the button's object).
Button& sceneChangeButton(UiKit& ui, const MenuLayers& layers, std::string name,
                          const UiKit::Text& caption, Vec2 position, Vec2 size, SceneId target);

}  // namespace ch
