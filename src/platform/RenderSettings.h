#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/Assets.h"

namespace ch {

/// The rendering choices in force. The game sets them; the renderer reads them every frame, so
/// a change shows in the next frame drawn.
class RenderSettings {
  public:
    /// The scene's sky material (the scene's own unless the game sets another); not owned.
    const SkyMaterial* sky() const { return sky_; }
    void setSky(const SkyMaterial* sky) { sky_ = sky; }

    /// Index into the six quality presets, 0 (lowest) to 5; out-of-range values are clamped.
    /// The expensive changes (render scale, multisampling buffers) apply at once.
    int qualityLevel() const { return quality_; }
    void setQualityLevel(int level) { quality_ = std::clamp(level, 0, kQualityLevels - 1); }

    /// Vertical blanks between frames: 0 (do not wait), 1 or 2; clamped into 0..2. The game
    /// starts at 0, the settings screen's "Disabled", so that every graphics choice it starts
    /// with is one of the screen's options (quality 3 "Medium", no multisampling "Disabled").
    /// 0 still draws at most one frame per refresh of the display (the window's frame loop
    /// keeps that pace), so a fresh install plays at the display's rate; "Enabled" waits for
    /// every second blank, half that rate.
    int vSyncCount() const { return vsync_; }
    void setVSyncCount(int count) { vsync_ = std::clamp(count, 0, 2); }

    /// Multisample count: 0 (off), 2, 4 or 8; other values round down to one of these.
    int msaaSamples() const { return msaa_; }
    void setMsaaSamples(int samples) {
        msaa_ = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 0;
    }

    /// The multisample count the device gave for msaaSamples() when the last frame was drawn:
    /// fewer where it cannot give as many. -1 until a window has drawn a frame (headless runs
    /// draw none). Set by the window's frame loop, read by the settings screen.
    int msaaSamplesGiven() const { return msaaGiven_; }
    void setMsaaSamplesGiven(int samples) { msaaGiven_ = samples; }

    static constexpr int kQualityLevels = 6;

  private:
    const SkyMaterial* sky_ = nullptr;
    int quality_ = 3;
    int vsync_ = 0;
    int msaa_ = 0;
    int msaaGiven_ = -1;
};

}  // namespace ch
