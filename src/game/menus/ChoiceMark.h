#pragma once

#include <cstdint>

#include "game/progression/StoreKeys.h"
#include "platform/Behaviour.h"

namespace ch {

/// Marks the choice the store holds: shows `mark` while the integer under `key` equals `value`
/// and hides it otherwise (an equipped market item, the flag trail's country, the sky). Looked
/// at after every frame, so a purchase, a reward or a choice shows in the frame it is made.
class ChoiceMark : public Behaviour {
  public:
    IntKey key{""};
    std::int32_t value = 0;
    SceneObject* mark = nullptr;

    void onAfterFrame() override;
};

}  // namespace ch
