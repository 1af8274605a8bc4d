#pragma once

#include <span>

#include "engine/Overlay.h"
#include "engine/OverlayControl.h"
#include "platform/Input.h"

namespace ch {

/// One rewarded video playing full screen: a dark backdrop, the "Ad" title, the seconds left,
/// a progress bar and a close control. Pure state, stepped by the ad service.
class AdVideo {
  public:
    enum class State { Playing, Watched, Closed };

    /// `seconds`: length of the video; `closeAt`: when it closes by itself (early), or < 0.
    AdVideo(float seconds, float closeAt) : seconds_(seconds), closeAt_(closeAt) {}

    /// Advances by `realSeconds` and takes the pointer events of this frame (canvas units).
    /// Watched once the whole length has played; Closed when the close control was pressed (a
    /// pointer went down and came up on it) or the early close came first.
    State update(float realSeconds, std::span<const PointerEvent> events);
    void draw(OverlayDraw& out) const;

    float elapsed() const { return elapsed_; }
    /// Whether the player closed it with the close control (not by an early close).
    bool closePressed() const { return closePressed_; }
    /// Whole seconds left, rounded up (the countdown shows this).
    int secondsLeft() const;

    /// Where the close control sits, canvas units.
    static constexpr Vec2 kCloseCenter{430.0f, 840.0f};
    static constexpr Vec2 kCloseSize{120.0f, 120.0f};

  private:
    float seconds_;
    float closeAt_;
    float elapsed_ = 0.0f;
    bool closePressed_ = false;
    OverlayControl close_{kCloseCenter, kCloseSize};
};

}  // namespace ch
