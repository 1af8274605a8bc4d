#pragma once

#include <span>

#include "engine/Overlay.h"
#include "platform/Input.h"

namespace ch {

class EngineScene;

/// Takes the screen and the pointer over from the game for a while (a recorded run being
/// watched) and holds the game whole meanwhile, as a hidden window does: no frame of the game
/// runs, nothing of it hears the frames, so a run under it plays on afterwards exactly as if the
/// inset had never been there (its replay holds none of these frames). Engine::showInset.
class Inset {
  public:
    virtual ~Inset() = default;

    /// One frame of `realSeconds` with the pointer events handed to the engine since the last;
    /// false once the inset is over (the game's frames go on from the next one).
    virtual bool frame(float realSeconds, std::span<const PointerEvent> events) = 0;
    /// What is drawn instead of the game: a scene, and the inset's own shapes over it.
    virtual EngineScene& scene() = 0;
    virtual void draw(OverlayDraw& out) const = 0;
    /// The back key (Escape, a phone's back button).
    virtual void back() = 0;
};

}  // namespace ch
