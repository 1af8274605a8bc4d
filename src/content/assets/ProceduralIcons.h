#pragma once

#include <memory>

#include "platform/Assets.h"

namespace ch {

/// The game's small pictures of the user interface, painted in code like its textures.
class ProceduralIcons {
  public:
    /// The crystal, the game's currency: a cut gem in shades of cyan on a clear ground, the same
    /// picture wherever a balance or a price shows.
    static std::shared_ptr<const TextureData> crystal();
};

}  // namespace ch
