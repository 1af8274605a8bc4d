#pragma once

#include "platform/Behaviour.h"
#include "platform/PanelGroup.h"

namespace ch {

/// A short message that shows for a moment and fades away (a video that is not there yet): its
/// panel group is clear until show(), then opaque for `seconds`, then fading out over
/// `fadeSeconds`. Real seconds, whatever the game's time scale.
class Toast : public Behaviour {
  public:
    PanelGroup* group = nullptr;
    float seconds = 2.0f;  ///< long enough to read a short line
    float fadeSeconds = 0.4f;

    /// Shows the message from the start, also while it shows already.
    void show();
    bool showing() const { return left_ > 0.0f; }
    void onFrame() override;

  private:
    float left_ = 0.0f;  ///< real seconds
};

}  // namespace ch
