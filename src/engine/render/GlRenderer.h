#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlowTargets.h"
#include "engine/render/GpuCache.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcess.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/QualityPreset.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SceneTargets.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/UiBatch.h"
#include "engine/ui/UiPainter.h"
#include "engine/ui/UiRenderer.h"
#include "platform/EffectsOut.h"
#include "platform/RenderSettings.h"

namespace ch {

/// The game's OpenGL renderer: each presented frame draws the 3D view into the canvas's
/// letterbox of the window, straight in at full resolution (multisampled buffers resolved into
/// it), or at the quality level's lower resolution into an offscreen picture that is scaled up;
/// with a bloom, the frame's glow is drawn first in a small pass of its own, blurred, and laid
/// over the picture only where it glows; then the user interface and the overlays go on top at
/// the window's own resolution. No full-screen pass is spent where pixels are dear (software
/// rendering) unless the picture needs it. Quality,
/// multisampling and the sky are read from the render settings every frame, so a change shows in
/// the next frame. Played particle effects land here and move on as the engine advances the
/// frame. Needs a current OpenGL 3.3 context for its whole life.
class GlRenderer final : public Presenter, public EffectsOut {
  public:
    /// On failure ok() is false and `error` says why (one line). With a `cacheFolder`, the glyphs
    /// of the text are kept in a cache file there between starts (GlyphCache).
    GlRenderer(const RenderSettings& settings, EngineLog& log, std::string& error,
               const std::filesystem::path& cacheFolder = {});
    ~GlRenderer() override;

    bool ok() const { return ok_; }
    /// Compiles every shader program a frame may ask for (programs are made on first use
    /// otherwise); false, with `error` set to the first failure, when one does not compile.
    bool compileAllPrograms(std::string& error);
    /// The size of the default framebuffer in pixels, and the room at its edges the interface
    /// keeps clear of (`safe`, the same pixels); call when either may have changed.
    void setDrawableSize(int width, int height, SafeArea safe = {});
    /// Takes fuller cuts of the text's fonts from `directory` (FontAtlas::openFullerFonts); one
    /// line in the log when they do not open, and the text goes on in the fonts it has.
    void openFullerFonts(const std::string& directory);

    // Presenter
    void advance(float gameSeconds) override;
    void present(EngineScene& scene, const OverlayDraw& overlays) override;
    void sceneChanged() override;
    // EffectsOut
    void play(const ParticleEffect& effect, Vec3 position, Quat rotation) override;

    struct SceneStats {
        int drawCalls = 0;
        int instances = 0;
        int culled = 0;
        int particles = 0;
        int trailVertices = 0;
        float spriteScreens = 0.0f;  ///< the particles' cover, in screens
        int coarse = 0;              ///< instances drawn in their mesh's coarse version
    };
    struct FrameStats {
        double uiCpuMilliseconds = 0.0;  ///< building the user interface's triangles
        int uiVertices = 0;
        int uiDrawCalls = 0;
        SceneStats scene;
    };
    const FrameStats& stats() const { return stats_; }
    const Letterbox& letterbox() const { return box_; }
    int sceneSamples() const { return targets_.samples(); }
    int sceneWidth() const { return targets_.width(); }
    int sceneHeight() const { return targets_.height(); }

  private:
    /// Where a frame's scene goes, decided once at its start.
    struct FramePlan {
        const QualityPreset* quality = nullptr;
        bool bloom = false;   ///< the glow's targets are there, for a level with a bloom
        bool bars = false;    ///< part of the window stays unpainted (nothing to draw yet)
        int samples = 0;      ///< multisampling asked for
        bool direct = false;  ///< the scene straight into the window
        bool ready = true;    ///< the scene's targets, where it needs them, are there
    };
    FramePlan planFrame();
    void clearBars(const FramePlan& plan) const;
    /// Works the interface's triangles out; the shade over the whole canvas, if any.
    UiRenderer::Cover paintInterface(EngineScene& scene, const OverlayDraw& overlays,
                                     float realSeconds, bool ready);
    void drawScene(EngineScene& scene, const FramePlan& plan, const ScreenShade& shade,
                   float realSeconds);
    /// The bloom's glow: the frame drawn again small with the glow in place of the colour, then
    /// blurred.
    void drawGlow(const QualityPreset& q, float realSeconds);
    void drawInterface(const UiRenderer::Cover& cover);
    void finishFrame();

    const RenderSettings& settings_;
    EngineLog& log_;
    bool ok_ = false;
    int drawableWidth_ = 540;
    int drawableHeight_ = 960;
    Letterbox box_ = Letterbox::fit(540, 960);
    SafeArea safe_;
    /// The whole window as a rectangle of the letterbox's kind: the scene fills it.
    Letterbox window_ = Letterbox::fit(540, 960);
    GpuCache cache_;
    ProgramCache programs_;
    SceneTargets targets_;
    GlowTargets glow_;
    ParticleSystem particles_;
    DrawList drawList_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<PostProcess> post_;
    FontAtlas fonts_;
    std::unique_ptr<GlyphCache> glyphCache_;
    std::unique_ptr<UiRenderer> ui_;
    UiPainter painter_{fonts_};
    UiBatch batch_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::int64_t presented_ = 0;
    bool targetsReported_ = false;
    bool atlasReported_ = false;
    bool windowHasDepth_ = false;
    FrameStats stats_;
};

}  // namespace ch
