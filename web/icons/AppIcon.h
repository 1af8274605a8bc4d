#pragma once

#include <memory>

#include "platform/Assets.h"

namespace ch {

/// The page's app icon, painted with the game's own procedural art: the neon-night sky and its
/// grid floor, a platform skin's glowing slab and a patterned ball resting on it.
class AppIcon {
  public:
    enum class Shape {
        /// A rounded square on a clear ground, for launchers that show the picture as it is.
        Rounded,
        /// Full bleed with the ball and slab inside the middle 80% circle, for launchers that
        /// cut their own shape out of it (a "maskable" icon).
        Maskable,
    };

    /// An opaque (Maskable) or rounded (Rounded) square picture of `size` x `size` pixels.
    static std::shared_ptr<const TextureData> paint(int size, Shape shape);
};

}  // namespace ch
