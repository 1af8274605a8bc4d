#pragma once

#include <string_view>

#include "platform/Input.h"

namespace ch {

class Button;
class Dropdown;
class Slider;
class TextEntry;

/// Hears everything that enters the simulation from outside, as the engine takes it (a replay's
/// recorder, a replay's player), and when a scene begins and ends. Every call comes on the main
/// thread, in the order the engine takes the things it reports; the default of each is to do
/// nothing.
class SimulationTap {
  public:
    virtual ~SimulationTap() = default;

    /// Engine::frame is about to run a frame of `realSeconds` (held frames too).
    virtual void frame(float realSeconds) { (void)realSeconds; }
    /// Engine::pushPointer.
    virtual void pointer(const PointerEvent& event) { (void)event; }
    /// Engine::back.
    virtual void back() {}
    /// Engine::holdBegan / holdEnded.
    virtual void hold(bool began) { (void)began; }
    /// UiSystem: typed text, Backspace (`enter` false) or Enter.
    virtual void text(std::string_view utf8) { (void)utf8; }
    virtual void key(bool enter) { (void)enter; }
    /// UiSystem's operations asked for by name (scenarios, the bot, tests).
    virtual void press(const Button& button) { (void)button; }
    virtual void choose(const Dropdown& dropdown, int index) {
        (void)dropdown;
        (void)index;
    }
    virtual void slide(const Slider& slider, float value) {
        (void)slider;
        (void)value;
    }
    virtual void type(const TextEntry& entry, std::string_view utf8) {
        (void)entry;
        (void)utf8;
    }

    /// Scene `index` is about to be built: its objects do not exist yet, the scene before is
    /// gone, the engine's clock is reset for it (`Time::time` 0) and nothing of it has run.
    virtual void sceneBuilding(int index) { (void)index; }
    /// The running scene `index` is about to be torn down for another: every object and its
    /// state are still there.
    virtual void sceneEnding(int index) { (void)index; }
};

}  // namespace ch
