#pragma once

#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/PanelGroup.h"

namespace ch {

/// The cover that fades out when a scene has just been entered, then hides.
class FadeOut : public Behaviour {
  public:
    SceneObject* panel = nullptr;  ///< the cover panel
    PanelGroup* cg = nullptr;      ///< the cover
    std::int32_t bolumSayisi = 0;  ///< the scene index in which the cover fades

    void onFrame() override;
};

}  // namespace ch
