#pragma once

#include "platform/Math.h"

namespace ch {

class GlProgram;

/// A flat colour laid over the whole picture with straight alpha ("over"), worked into the pass
/// that writes the picture instead of blended over it afterwards: each pixel becomes
/// colour * keep + add. A software renderer pays about as much for a screen of blended flat
/// colour as for the scene beneath it, and the interface often covers the world with a shade.
struct ScreenShade {
    Vec3 add{0.0f};     ///< the shade's colour times its alpha (0..1)
    float keep = 1.0f;  ///< what is left of the picture beneath: 1 - the shade's alpha

    static ScreenShade over(float r, float g, float b, float alpha) {
        return {Vec3(r, g, b) * alpha, 1.0f - alpha};
    }
    /// Whether it leaves the picture as it is.
    bool none() const { return keep == 1.0f && add == Vec3(0.0f); }
    /// Sets uShade of `program`, which must be in use.
    void apply(GlProgram& program) const;
};

}  // namespace ch
