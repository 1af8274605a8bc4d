#pragma once

#include <span>

#include "engine/Overlay.h"
#include "platform/Language.h"

namespace ch {

class Engine;

/// Tells the page (web/shell.js) what of the game its own pieces follow: the language the game
/// shows, at the start and whenever the player changes it, and whether a run is on the screen and
/// not paused, each time that changes (the page keeps the screen awake during a run and hides its
/// buttons). An overlay that never covers the game, so that it looks once a drawn frame.
class PageSignals final : public Overlay {
  public:
    explicit PageSignals(const Engine& engine);

    bool covering() const override { return false; }
    void update(float realSeconds, std::span<const PointerEvent> events) override;
    void draw(OverlayDraw&) const override {}

  private:
    void tellLanguage();

    const Engine& engine_;
    bool runActive_ = false;
    SystemLanguage told_ = SystemLanguage::English;
};

}  // namespace ch
