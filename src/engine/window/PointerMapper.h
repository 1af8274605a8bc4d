#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/window/Letterbox.h"
#include "platform/Input.h"

namespace ch {

/// A pointer event as the window system reports it, before it is mapped onto the canvas.
struct RawPointer {
    enum class Source { Mouse, Finger };
    enum class Action { Down, Move, Up };

    Source source = Source::Mouse;
    Action action = Action::Down;
    /// Mouse: window pixels. Finger: 0..1 of the window's width and height.
    Vec2 position{0.0f};
    /// Finger: the device's finger id. Mouse: the button (1 is the left one).
    std::int64_t id = 1;
};

/// Turns window pointer events into the game's pointer events: fingers become touches with small
/// stable ids, and the left mouse button acts as the first touch where that setting is on (off,
/// it is the plain mouse of the user interface, PointerEvent::kPlainMouse). Positions go through
/// the letterbox into canvas units.
class PointerMapper {
  public:
    /// The mouse acts as a finger (desktops without a touch device); off, the game sees real
    /// touches only and the mouse works the user interface alone.
    bool mouseActsAsTouch = true;

    /// The window's size and its safe area in the units mouse events use.
    void setWindowSize(int width, int height, SafeArea safe = {}) {
        box_ = Letterbox::fit(width, height, safe);
    }
    const Letterbox& letterbox() const { return box_; }

    /// The game's event for one window event, if it makes one.
    std::optional<PointerEvent> map(const RawPointer& raw);
    /// Cancels every pointer that is down (the window lost focus or the loop is held).
    std::vector<PointerEvent> cancelAll();
    /// Pointers down right now.
    int activeCount() const;

    /// Pointer id of the mouse while it acts as a touch.
    static constexpr int kMousePointer = 0;
    /// Positions handed over lie on a grid of 1/kGrid canvas units, finer than any screen's
    /// pixel of the canvas (1080 units across), so a run's replay codes each move in a byte or
    /// two (docs/REPLAY.md).
    static constexpr float kGrid = 4.0f;
    static Vec2 onGrid(Vec2 at);

  private:
    int freeId() const;
    int mouseId() const { return mouseActsAsTouch ? kMousePointer : PointerEvent::kPlainMouse; }

    Letterbox box_ = Letterbox::fit(540, 960);
    std::vector<std::pair<std::int64_t, int>> fingers_;  // device finger -> pointer id
    bool mouseDown_ = false;
    int mouseDownId_ = kMousePointer;  // the id the press went down with
    Vec2 mouseAt_{0.0f};
};

}  // namespace ch
