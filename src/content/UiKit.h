#pragma once

#include <functional>
#include <string>

#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/Language.h"
#include "platform/Palette.h"
#include "platform/PanelGroup.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Slider.h"
#include "platform/TextEntry.h"
#include "platform/Widget.h"

namespace ch {

class GameAssets;
class Toast;

/// Builds user-interface objects in the house style (night neon: translucent dark panels, cyan
/// accents, bold readable text). Positions and sizes are canvas units (1080 x 1920, origin at
/// the centre, +y up) relative to the parent.
class UiKit {
  public:
    /// Buttons and drop-downs click when pressed (the assets' click).
    UiKit(Scene& scene, const GameAssets& assets);

    /// The game's colours (platform/Palette.h), by the name the scene builders use.
    using Palette = ch::Palette;

    /// A text of the game in both languages. A label made from it holds the English text and a
    /// TranslateLang that switches it to the display language when the scene starts (any other
    /// language keeps the English).
    struct Text {
        std::string english;
        std::string turkish;
        Text(std::string_view en, std::string_view tr) : english(en), turkish(tr) {}
        /// For texts that are no label (a placeholder): the one the display language shows.
        const std::string& shown(SystemLanguage language) const {
            return language == SystemLanguage::Turkish ? turkish : english;
        }
    };

    /// A user-interface root drawn over the 3D view.
    SceneObject& canvas(std::string name = "Canvas", int sortOrder = 0);
    /// An empty holder object (for panels that slide, groups that fade).
    SceneObject& holder(SceneObject& parent, std::string name, Vec2 position);
    /// A translucent rounded panel with a PanelGroup, so it and its children fade together.
    SceneObject& panel(SceneObject& parent, std::string name, Vec2 position, Vec2 size,
                       float opacity = 1.0f, bool interactable = true);
    /// A full-canvas cover (for fades); presses pass through it.
    SceneObject& cover(SceneObject& parent, std::string name, float opacity);
    Label& label(SceneObject& parent, std::string name, std::string text, Vec2 position, Vec2 size,
                 float fontSize = 48.0f, Color color = Palette::text, bool bold = false,
                 Label::Align align = Label::Align::Center);
    Label& label(SceneObject& parent, std::string name, const Text& text, Vec2 position, Vec2 size,
                 float fontSize = 48.0f, Color color = Palette::text, bool bold = false,
                 Label::Align align = Label::Align::Center);
    /// A button with its caption as a child label, named `captionName` (name + "Txt" when
    /// empty).
    Button& button(SceneObject& parent, std::string name, std::string caption, Vec2 position,
                   Vec2 size = {420.0f, 120.0f}, std::function<void()> action = {},
                   std::string captionName = {});
    Button& button(SceneObject& parent, std::string name, const Text& caption, Vec2 position,
                   Vec2 size = {420.0f, 120.0f}, std::function<void()> action = {},
                   std::string captionName = {});
    /// Makes `label` follow the display language (see Text).
    static Label& translate(Label& label, const Text& text);
    Image& image(SceneObject& parent, std::string name, Vec2 position, Vec2 size, Color color,
                 Image::Shape shape = Image::Shape::RoundedRect);
    Slider& slider(SceneObject& parent, std::string name, Vec2 position, Vec2 size, float min,
                   float max, float value);
    Dropdown& dropdown(SceneObject& parent, std::string name, Vec2 position, Vec2 size,
                       std::vector<std::string> options);
    TextEntry& textEntry(SceneObject& parent, std::string name, Vec2 position, Vec2 size,
                         std::string placeholder);

    /// The crystal, the same picture wherever a balance or a price shows; `size` canvas units
    /// on a side.
    Image& crystalIcon(SceneObject& parent, std::string name, Vec2 position, float size);
    /// A "chosen" mark over a tile of `size` (a gold frame round it and a check badge at its
    /// top right corner), under `parent`; the caller shows and hides it.
    SceneObject& chosenMark(SceneObject& parent, std::string name, Vec2 size);

    /// Makes the back key (Escape, a phone's back button) press `button` while it is on
    /// screen and topmost among the scene's back keys.
    static BackKey& backKey(Button& button);

    /// A short message on a dark pill that shows for a moment when its Toast is shown (clear
    /// until then; presses pass through it).
    Toast& toast(SceneObject& parent, std::string name, const Text& text, Vec2 position, Vec2 size);

    /// The caption label of a button made by button().
    static Label* captionOf(Button& button);

  private:
    SceneObject& child(SceneObject& parent, std::string name, Vec2 position);
    Scene& scene_;
    const GameAssets& assets_;
    std::shared_ptr<const SoundClip> click_;
};

}  // namespace ch
