#pragma once

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace ch {

class RotatingMil;

/// The first-run hint: a hand that swings from side to side over the lower screen while the
/// column can be turned, showing the drag, until the player first turns the column. Once per
/// install: the first turn is kept in the store ("DragHintDone"), and a later run shows nothing.
class DragHint : public Behaviour {
  public:
    SceneObject* hand = nullptr;  ///< the hand's picture, off while the hint is not shown
    float swing = 260.0f;         ///< canvas units to either side of the hand's own place
    int period = 90;              ///< frames of one swing there and back

    void onCreate() override;
    void onFrame() override;

  private:
    void finish();

    bool done_ = false;
    Vec3 home_{0.0f};
    Quat columnAt_{1.0f, 0.0f, 0.0f, 0.0f};  ///< the column's turn in the last frame shown
    bool showing_ = false;
    int frame_ = 0;
    const RotatingMil* column_ = nullptr;  ///< the column on "PlatformRotator"; required
};

}  // namespace ch
