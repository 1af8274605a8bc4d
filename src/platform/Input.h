#pragma once

#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace ch {

/// The canvas the user interface is laid out on, in canvas units; origin at its centre, +y up.
inline constexpr float kCanvasWidth = 1080.0f;
inline constexpr float kCanvasHeight = 1920.0f;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       ///< canvas units
    Vec2 deltaPosition{0.0f};  ///< canvas units moved since the last frame
    TouchPhase phase = TouchPhase::Began;
};

/// One raw pointer event, as a window, the autoplay bot, a scenario or a test reports it.
struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Down;
    /// A finger (0 and up), or kPlainMouse.
    int pointerId = 0;
    Vec2 position{0.0f};  ///< canvas units

    /// The mouse where it does not act as a finger: it presses, drags and chooses on the user
    /// interface and counts as the primary pointer button, but it is no touch, so a drag with
    /// it turns nothing in the game.
    static constexpr int kPlainMouse = -1;
};

/// The touch and pointer state of the current frame (frame step 2 fills it).
class Input {
  public:
    /// Fingers on the screen this frame, including one that lifted in this frame (Ended).
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// index < touchCount(); index 0 is the first touch (the oldest finger still down).
    const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    /// The primary pointer (first finger or mouse button) went down in this frame.
    bool primaryPointerDown() const { return primaryDown_; }
    /// Named axes: "Mouse X" is the first touch's sideways movement in this frame, in canvas
    /// widths times mouseXPerCanvasWidth (positive to the right). Unknown names read 0.
    float axis(std::string_view name) const;

    /// Axis units of "Mouse X" for a movement across the whole canvas width. With the default,
    /// a drag across the width turns the column about half a turn at the default sensitivity.
    float mouseXPerCanvasWidth = 28.8f;

    // For the engine (frame step 2): turns this frame's events into the touch state.
    void update(const std::vector<PointerEvent>& events);
    // For the engine: drops every touch (the frame loop was held).
    void clear();

  private:
    friend class EngineAccess;
    // The fingers still down from the last frame, made stationary; returns how many there are.
    std::size_t carryTouches();
    // One finger's event, or held back for the next frame.
    void apply(const PointerEvent& e, std::size_t carried);
    // What one frame leaves to the next: the fingers still down and the events held back.
    const std::vector<Touch>& carriedTouches() const { return touches_; }
    const std::vector<PointerEvent>& heldEvents() const { return deferred_; }
    void restore(std::vector<Touch> touches, std::vector<PointerEvent> held) {
        touches_ = std::move(touches);
        deferred_ = std::move(held);
    }

    std::vector<Touch> touches_;
    // Events that take effect in the next frame (a lift of a finger that came down in this one).
    std::vector<PointerEvent> deferred_;
    // Lists of one update, kept so that a frame with touches allocates nothing.
    std::vector<Vec2> framePositions_;
    std::vector<PointerEvent> pending_;
    bool primaryDown_ = false;
    float mouseX_ = 0.0f;
};

}  // namespace ch
