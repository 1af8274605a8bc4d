#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Assets.h"

namespace ch {

/// The game's textures, painted in code: the six flags, the trail ribbons, and the glowing
/// patterns of the balls and platform skins. Each is painted from a function of the texture
/// coordinate (0..1, v down), several samples a pixel, so edges come out smooth.
class ProceduralTextures {
  public:
    /// A picture of `width` x `height` pixels from `colourAt(uv)`.
    static std::shared_ptr<const TextureData> paint(std::string name, int width, int height,
                                                    const std::function<Color(Vec2)>& colourAt,
                                                    bool repeat = true, int samples = 3);

    /// Flags 1 Turkey, 2 USA, 3 Russia, 4 China, 5 India, 6 Italy, in their own proportions.
    static std::shared_ptr<const TextureData> flag(int country);
    /// Trail ribbons 1 to 5 (4, the flag trail, gets a neutral white ribbon).
    static std::shared_ptr<const TextureData> trail(int trail);
    /// The glowing pattern on a platform skin's outward face (nullptr for skin 1). The border is
    /// black, so faces mapped to its corner show nothing.
    static std::shared_ptr<const TextureData> platformPattern(int skin);
    /// The glowing lines of a ball (nullptr for ball 1), mapped around the sphere.
    static std::shared_ptr<const TextureData> ballPattern(int ball);

    /// Whether `p` lies inside a five-pointed star of outer radius `r` around `centre`, one
    /// point toward `angle` (radians, 0 = +x, counterclockwise with y up).
    static bool inStar(Vec2 p, Vec2 centre, float r, float angle);
};

}  // namespace ch
