#pragma once

#include <map>
#include <span>

#include "platform/Input.h"
#include "platform/Math.h"

namespace ch {

/// A control an overlay draws itself (a video's close control, the pause screen's RESUME): it is
/// pressed when a pointer goes down on it and comes up on it, as a button is.
class OverlayControl {
  public:
    /// A rectangle in canvas units.
    OverlayControl(Vec2 center, Vec2 size) : center_(center), size_(size) {}

    /// Takes a frame's pointer events; true when one of them completes a press.
    bool pressed(std::span<const PointerEvent> events) {
        for (const PointerEvent& e : events) {
            switch (e.kind) {
                case PointerEvent::Kind::Down:
                    downOnIt_[e.pointerId] = contains(e.position);
                    break;
                case PointerEvent::Kind::Up: {
                    const bool press = downOnIt_[e.pointerId] && contains(e.position);
                    downOnIt_.erase(e.pointerId);
                    if (press) {
                        return true;
                    }
                    break;
                }
                case PointerEvent::Kind::Cancel:
                    downOnIt_.erase(e.pointerId);
                    break;
                case PointerEvent::Kind::Move:
                    break;
            }
        }
        return false;
    }
    bool contains(Vec2 p) const {
        const Vec2 d = abs(p - center_);
        return d.x <= size_.x * 0.5f && d.y <= size_.y * 0.5f;
    }
    /// Moves it (canvas units); the pointers that went down on it are forgotten.
    void place(Vec2 center, Vec2 size) {
        center_ = center;
        size_ = size;
        reset();
    }
    /// Forgets the pointers that went down on it.
    void reset() { downOnIt_.clear(); }

  private:
    Vec2 center_;
    Vec2 size_;
    std::map<int, bool> downOnIt_;  // pointer id -> went down on the control
};

}  // namespace ch
