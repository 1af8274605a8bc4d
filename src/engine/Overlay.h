#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace ch {

/// Simple shapes and texts an overlay asks the renderer to draw over everything, in canvas units.
struct OverlayDraw {
    struct Quad {
        Vec2 center{0.0f};
        Vec2 size{0.0f};
        Color color;
        float cornerRadius = 0.0f;
    };
    struct Text {
        std::string text;  ///< UTF-8
        Vec2 center{0.0f};
        float fontSize = 48.0f;
        Color color;
        bool bold = false;
    };
    std::vector<Quad> quads;
    std::vector<Text> texts;
};

/// Something the engine shows over the game (a full-screen ad, the frame counter). While any
/// overlay covers the game, no game frame advances: game time stands still and pointer events
/// go to the covering overlay instead of the game.
class Overlay {
  public:
    virtual ~Overlay() = default;
    virtual bool covering() const = 0;
    /// Once per drawn frame, covering or not; `events` are this frame's pointer events when the
    /// overlay covers the game, empty otherwise.
    virtual void update(float realSeconds, std::span<const PointerEvent> events) = 0;
    /// Adds this overlay's shapes (after the scene's own user interface).
    virtual void draw(OverlayDraw& out) const = 0;

    /// Whether one of the overlay's own controls (a video's close control, RESUME) was pressed
    /// since the last call; the engine clicks for them as the scene's buttons click.
    bool takePress() { return std::exchange(pressed_, false); }

  protected:
    void notePress() { pressed_ = true; }

  private:
    bool pressed_ = false;
};

}  // namespace ch
