#pragma once

#include <string>
#include <variant>
#include <vector>

#include "engine/scene/SceneListener.h"
#include "engine/ui/WidgetOrder.h"
#include "platform/Input.h"

namespace ch {

class EngineScene;
class SimulationTap;
class Widget;
class Button;
class Slider;
class Dropdown;
class TextEntry;

/// Frame step 4: pointer events and queued operations reach the widgets. Presses from a pointer
/// and presses asked for by name (scenarios, the bot, tests) take the same path, so both need
/// the widget to be live and interactable through all its panel groups.
class UiSystem final : public SceneListener {
  public:
    /// Back: Escape, a phone's back button (see BackKey for what it does).
    enum class Key { Backspace, Enter, Back };

    // Queued now, handled in the next frame's step 4, in the order asked.
    void press(Button& button);
    void choose(Dropdown& dropdown, int index);
    void slide(Slider& slider, float value);
    void type(TextEntry& entry, std::string utf8);
    /// Text typed on the keyboard, for the focused entry.
    void textInput(std::string utf8);
    /// Key::Back is the engine's (Engine::back, which the tap hears as the back key).
    void key(Key key);
    /// Hears the operations above as they are asked for (none: nobody).
    void setTap(SimulationTap* tap) { tap_ = tap; }

    void process(const EngineScene& scene, const std::vector<PointerEvent>& events);
    /// Forgets captures, focus and queued operations (the scene is ending).
    void reset();

    /// The entry that has the keyboard, or nullptr.
    TextEntry* focused() const { return focused_; }

    /// Whether a press on this widget would reach it now.
    static bool reachable(const Widget& widget);

    void componentAdded(Component&) override {}
    void componentRemoved(Component& component) override;

  private:
    struct Press {
        Button* button;
    };
    struct Choose {
        Dropdown* dropdown;
        int index;
    };
    struct Slide {
        Slider* slider;
        float value;
    };
    struct Type {
        TextEntry* entry;
        std::string text;
    };
    struct TextIn {
        std::string text;
    };
    struct KeyIn {
        Key key;
    };
    using Command = std::variant<Press, Choose, Slide, Type, TextIn, KeyIn>;

    void run(const Command& command);
    void pointerDown(const EngineScene& scene, const PointerEvent& e);
    void pointerMove(const PointerEvent& e);
    void pointerUp(const PointerEvent& e);
    void closeDropdowns(const Dropdown* except);
    /// The back key: an open list, the text field, or the topmost BackKey on screen.
    void back();
    /// The widget's press sound, through the scene's audio.
    void sound(const Widget& widget) const;

    std::vector<Command> queue_;
    // The widget each pointer pressed; a list, since a press then allocates nothing.
    struct Capture {
        int pointerId;
        Widget* widget;
    };
    std::vector<Capture> captured_;
    std::vector<Capture>::iterator captureOf(int pointerId);
    WidgetOrder order_;
    std::vector<Dropdown*> open_;
    TextEntry* focused_ = nullptr;
    const EngineScene* scene_ = nullptr;  // the scene being processed, for its sounds
    SimulationTap* tap_ = nullptr;
};

}  // namespace ch
