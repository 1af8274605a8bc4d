#include "engine/render/QualityPreset.h"

#include <algorithm>
#include <array>

namespace ch {

namespace {
// Each level adds what it costs least to add: first resolution and shading, then the glow.
constexpr std::array<QualityPreset, 6> kPresets = {{
    // scale particles max   trail spacing detail stars bloom strength down
    {0.50f, 0.25f, 200, 0.50f, 0.20f, false, false, 0, 0.0f, 4},
    {0.75f, 0.40f, 400, 0.70f, 0.14f, false, true, 0, 0.0f, 4},
    {0.85f, 0.60f, 800, 0.85f, 0.10f, true, true, 0, 0.0f, 4},
    {1.00f, 0.80f, 1200, 1.00f, 0.08f, true, true, 1, 0.9f, 4},
    {1.00f, 1.00f, 1600, 1.00f, 0.06f, true, true, 2, 1.0f, 4},
    {1.00f, 1.00f, 2400, 1.00f, 0.05f, true, true, 2, 1.15f, 2},
}};
}  // namespace

const QualityPreset& QualityPreset::of(int level) {
    return kPresets[static_cast<std::size_t>(std::clamp(level, 0, 5))];
}

}  // namespace ch
