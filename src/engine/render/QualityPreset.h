#pragma once

namespace ch {

/// What one of the six quality levels (0 lowest .. 5 highest) draws. The game's settings use
/// levels 1 ("Low"), 3, 4 and 5 ("Ultra").
struct QualityPreset {
    float renderScale = 1.0f;     ///< the 3D view's resolution against the window's
    float particleBudget = 1.0f;  ///< share of each effect's particles that are emitted
    int maxParticles = 2000;      ///< alive at once
    /// Screens of cover the particles' sprites may add up to in a frame (a sprite's on-screen
    /// area over the screen's, summed): every one is shaded over whatever lies beneath, so this
    /// bounds their overdraw whatever the effects play.
    float spriteScreens = 1.0f;
    float trailLength = 1.0f;     ///< share of a trail's life that is drawn
    float trailSpacing = 0.08f;   ///< world units between the points of a ribbon
    bool detailedShading = true;  ///< specular highlights and rim light
    float starShare = 1.0f;       ///< share of the sky's stars drawn
    bool fineFloor = true;        ///< the floor's lines cut finely for their fade
    /// Pixels the outline of a mesh's coarse version (MeshData::coarse) may stray from the
    /// mesh's before the fine one is drawn (0: always the fine one).
    float coarseOutlinePixels = 0.0f;
    int bloomPasses = 0;  ///< blur passes of the glow (0: no bloom)
    float bloomStrength = 0.0f;

    /// The preset of `level` (clamped into 0..5).
    static const QualityPreset& of(int level);
};

}  // namespace ch
