#pragma once

#include <array>
#include <memory>

#include "content/assets/GameAssets.h"
#include "platform/ObjectTemplate.h"

namespace ch {

/// The stored objects the course generator copies onto the column: five platform skins tagged
/// "ground", and the three token kinds named "Jetpack", "DoubleJump" and "x2Score" with trigger
/// volumes. Lives as long as the scene catalog, so every run scene shares them.
class CourseTemplates {
  public:
    explicit CourseTemplates(const GameAssets& assets);

    /// Skin 1 to 5.
    const ObjectTemplate& platform(int skin) const;
    const ObjectTemplate& token(GameAssets::Token token) const;

  private:
    std::array<std::unique_ptr<ObjectTemplate>, 5> platforms_;
    std::array<std::unique_ptr<ObjectTemplate>, 3> tokens_;
};

}  // namespace ch
