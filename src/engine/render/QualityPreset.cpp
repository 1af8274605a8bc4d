#include "engine/render/QualityPreset.h"

#include <algorithm>
#include <array>

namespace ch {

namespace {
// Each level adds what it costs least to add: first resolution and shading, then the glow.
// Below full resolution the scene is drawn offscreen and scaled up, which pays on a GPU short of
// fill rate (and costs a pass on a software renderer).
// The sprites' cover: llvmpipe shades a screen of additive sprites at 540 x 960 in 1.5 ms or
// so, so "Ultra" (whose count alone let a full cap close to the camera reach four screens, 6 ms)
// spends at most a screen's worth, and the lower levels less.
// Up to "Medium" a mesh small on screen is drawn in its coarse version while the outline strays
// by at most half a pixel (so it looks the same); "High" and "Ultra" always draw the fine ones.
constexpr std::array<QualityPreset, 6> kPresets = {{
    // scale particles max cover trail spacing detail stars fine  coarse bloom strength
    {0.60f, 0.25f, 200, 0.25f, 0.50f, 0.20f, false, 0.0f, false, 0.5f, 0, 0.0f},
    {1.00f, 0.40f, 400, 0.35f, 0.70f, 0.14f, false, 0.35f, false, 0.5f, 0, 0.0f},
    {1.00f, 0.60f, 800, 0.50f, 0.85f, 0.10f, true, 0.5f, false, 0.5f, 0, 0.0f},
    {1.00f, 0.80f, 1200, 0.65f, 1.00f, 0.08f, true, 0.7f, true, 0.5f, 1, 0.9f},
    {1.00f, 1.00f, 1600, 0.80f, 1.00f, 0.06f, true, 0.85f, true, 0.0f, 2, 1.0f},
    {1.00f, 1.00f, 2400, 1.00f, 1.00f, 0.05f, true, 1.0f, true, 0.0f, 3, 1.15f},
}};
}  // namespace

const QualityPreset& QualityPreset::of(int level) {
    return kPresets[static_cast<std::size_t>(std::clamp(level, 0, 5))];
}

}  // namespace ch
