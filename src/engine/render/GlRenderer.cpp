#include "engine/render/GlRenderer.h"

#include "engine/render/GlApi.h"

#include "engine/render/QualityPreset.h"
#include "platform/Game.h"
#include "platform/Input.h"
#include "platform/ParticleEffect.h"
#include "platform/Time.h"

#ifndef CH_DEJAVU_DIR
#define CH_DEJAVU_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace ch {

namespace {
// Frames between sweeps of GPU copies whose assets are gone.
constexpr std::int64_t kSweepEvery = 300;
}  // namespace

GlRenderer::GlRenderer(const RenderSettings& settings, EngineLog& log, std::string& error,
                       const std::filesystem::path& cacheFolder)
    : settings_(settings), log_(log) {
    scene_ = std::make_unique<SceneRenderer>(cache_, programs_);
    post_ = std::make_unique<PostProcess>(programs_);
    std::string fontError;
    if (!fonts_.load(CH_DEJAVU_DIR, fontError)) {
        // Text is missing then, but the game still runs.
        log_.report(fontError);
    } else if (!cacheFolder.empty()) {
        // Before the atlas first goes up, so the glyphs kept from the last start go with it.
        glyphCache_ = std::make_unique<GlyphCache>(cacheFolder, fonts_, log_);
    }
    ui_ = std::make_unique<UiRenderer>(cache_, programs_, fonts_, error);
    if (!ui_->ok()) {
        return;
    }
    GLint depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    while (glGetError() != GL_NO_ERROR) {
    }
    windowHasDepth_ = depthBits >= 16;
    ok_ = true;
}

void GlRenderer::openFullerFonts(const std::string& directory) {
    std::string error;
    if (!fonts_.openFullerFonts(directory, error)) {
        log_.report(error);
        return;
    }
    painter_.forgetLayouts();
}

GlRenderer::~GlRenderer() {
    if (glyphCache_) {
        glyphCache_->flush();
    }
}

bool GlRenderer::compileAllPrograms(std::string& error) {
    scene_->compileAll();
    post_->compileAll();
    for (unsigned look = 0; look < UiBatch::kLooks; ++look) {
        // Borders come with edges only; glyphs alone.
        if (((look & UiBatch::kBorder) != 0 && (look & UiBatch::kEdge) == 0) ||
            ((look & UiBatch::kGlyph) != 0 && look != UiBatch::kGlyph)) {
            continue;
        }
        ui_->program(look);
    }
    ui_->layerProgram();
    error = programs_.takeError();
    return error.empty();
}

void GlRenderer::setDrawableSize(int width, int height, SafeArea safe) {
    drawableWidth_ = std::max(width, 1);
    drawableHeight_ = std::max(height, 1);
    safe_ = safe;
}

void GlRenderer::play(const ParticleEffect& effect, Vec3 position, Quat rotation) {
    const QualityPreset& q = QualityPreset::of(settings_.qualityLevel());
    particles_.emit(effect, position, rotation, q.particleBudget, q.maxParticles);
}

void GlRenderer::advance(float gameSeconds) {
    particles_.update(gameSeconds);
}

void GlRenderer::sceneChanged() {
    particles_.clear();
    drawList_.clearTrails();
}

// A frame: the plan (where the scene goes), the bars, the interface worked out (its shade over
// the whole canvas is laid on by the passes beneath it), the 3D view, the interface drawn on
// top, and the frame's bookkeeping.
void GlRenderer::present(EngineScene& scene, const OverlayDraw& overlays) {
    if (!ok_) {
        return;
    }
    ++presented_;
    const float realSeconds =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - start_).count();
    const FramePlan plan = planFrame();
    clearBars(plan);
    const UiRenderer::Cover cover = paintInterface(scene, overlays, realSeconds, plan.ready);
    const ScreenShade shade = cover.draw >= 0 ? ScreenShade::over(cover.color.r, cover.color.g,
                                                                  cover.color.b, cover.color.a)
                                              : ScreenShade{};
    drawScene(scene, plan, shade, realSeconds);
    drawInterface(cover);
    finishFrame();
}

GlRenderer::FramePlan GlRenderer::planFrame() {
    FramePlan plan;
    // The interface in its letterbox inside the safe area; the scene over the whole window.
    box_ = Letterbox::fit(drawableWidth_, drawableHeight_, safe_);
    window_ = Letterbox{0, 0, drawableWidth_, drawableHeight_, drawableWidth_, drawableHeight_};
    plan.quality = &QualityPreset::of(settings_.qualityLevel());
    const QualityPreset& q = *plan.quality;
    plan.bars = false;
    plan.samples = settings_.msaaSamples();
    // Straight into the window when the scene needs no picture of its own: full resolution and
    // any samples resolvable in place (GLES resolves only to the same spot). The bloom needs no
    // picture either: its glow is drawn in a small pass of its own and laid over the window.
    plan.direct = windowHasDepth_ && q.renderScale >= 1.0f && (plan.samples == 0 || !plan.bars);
    const auto scaled = [&](int size) {
        return plan.direct
                   ? size
                   : std::max(1, static_cast<int>(static_cast<float>(size) * q.renderScale));
    };
    if (q.bloomPasses > 0) {
        plan.bloom = glow_.prepare(scaled(window_.width), scaled(window_.height));
    }
    if (plan.direct && plan.samples == 0) {
        return plan;
    }
    plan.ready = targets_.prepare(scaled(window_.width), scaled(window_.height), plan.samples);
    if (plan.ready && targets_.samples() != plan.samples && !targetsReported_) {
        targetsReported_ = true;
        log_.report("renderer: " + std::to_string(plan.samples) +
                    "x multisampling is not available here; using " +
                    std::to_string(targets_.samples()));
    }
    return plan;
}

void GlRenderer::clearBars(const FramePlan& plan) const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth_, drawableHeight_);
    glDisable(GL_SCISSOR_TEST);
    if (plan.bars || !plan.ready) {
        // The bars; the canvas itself is covered by the scene.
        glClearColor(0.008f, 0.008f, 0.02f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

UiRenderer::Cover GlRenderer::paintInterface(EngineScene& scene, const OverlayDraw& overlays,
                                             float realSeconds, bool ready) {
    const auto uiStart = std::chrono::steady_clock::now();
    batch_.setPixelScale(Vec2(static_cast<float>(box_.width) / kCanvasWidth,
                              static_cast<float>(box_.height) / kCanvasHeight));
    painter_.paint(scene, overlays, realSeconds, batch_);
    stats_.uiCpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - uiStart)
            .count();
    stats_.uiVertices = static_cast<int>(batch_.vertices().size());
    return ready ? UiRenderer::findCover(batch_) : UiRenderer::Cover{};
}

void GlRenderer::drawScene(EngineScene& scene, const FramePlan& plan, const ScreenShade& shade,
                           float realSeconds) {
    const QualityPreset& q = *plan.quality;
    drawList_.build(scene, q, window_.windowAspect(), scene.game().time().time(), particles_,
                    static_cast<float>(window_.height) * q.renderScale);
    scene_->upload(drawList_);
    if (plan.bloom && plan.ready) {
        // First, so the blur has what it reads ready by the time the picture is drawn.
        drawGlow(q, realSeconds);
    }
    scene_->setShade(plan.direct ? shade : ScreenShade{});
    const bool bloom = plan.bloom && plan.ready;
    scene_->setBloom(bloom ? q.bloomStrength : 0.0f,
                     bloom ? PostProcess::spreadPixels(q.bloomPasses) : 0.0f);
    if (plan.direct && !(plan.samples > 0 && plan.ready && targets_.samples() > 0)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, window_.width, window_.height);
        scene_->render(drawList_, q, DrawOutput::Color, realSeconds);
    } else if (plan.ready) {
        targets_.bindScene();
        scene_->render(drawList_, q, DrawOutput::Color, realSeconds);
        if (plan.direct) {
            targets_.resolveToWindow();
        } else {
            targets_.resolve();
            post_->compose(targets_, window_, shade);
        }
    }
    if (plan.bloom && plan.ready) {
        post_->addBloom(glow_, q.bloomStrength, window_, shade);
    }
    const DrawList::Stats& listed = drawList_.stats();
    stats_.scene = {scene_->drawCalls(),  listed.instances,     listed.culled, listed.particles,
                    listed.trailVertices, listed.spriteScreens, listed.coarse};
}

void GlRenderer::drawGlow(const QualityPreset& q, float realSeconds) {
    glow_.bindGlow();
    scene_->setShade(ScreenShade{});
    scene_->render(drawList_, q, DrawOutput::Glow, realSeconds,
                   static_cast<float>(GlowTargets::kGlowDivisor));
    post_->blur(glow_, q.bloomPasses);
}

void GlRenderer::drawInterface(const UiRenderer::Cover& cover) {
    if (glyphCache_) {
        glyphCache_->frameDone();
    }
    if (fonts_.full() && !atlasReported_) {
        atlasReported_ = true;
        log_.report("renderer: the glyph atlas is full; some letters will not show");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ui_->draw(batch_, box_, cover);
    ui_->drawBeyondCanvas(batch_, box_, window_, cover);
    stats_.uiDrawCalls = ui_->lastDrawCalls();
    glViewport(0, 0, drawableWidth_, drawableHeight_);
}

void GlRenderer::finishFrame() {
    if (const std::string failed = programs_.takeError(); !failed.empty()) {
        log_.report(failed);
    }
    if (presented_ % kSweepEvery == 0) {
        cache_.sweep();
    }
}

}  // namespace ch
