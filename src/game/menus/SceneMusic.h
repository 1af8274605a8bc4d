#pragma once

#include <memory>

#include "platform/Assets.h"
#include "platform/Behaviour.h"

namespace ch {

/// A scene's music: when the scene starts it applies the stored sound and music levels and
/// plays its loop, which goes on where it is when the scene before played the same one (the
/// menus share theirs).
class SceneMusic : public Behaviour {
  public:
    std::shared_ptr<const SoundClip> loop;

    void onCreate() override;
};

}  // namespace ch
