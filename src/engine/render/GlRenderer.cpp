#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include "engine/render/QualityPreset.h"
#include "platform/Game.h"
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

GlRenderer::GlRenderer(const RenderSettings& settings, EngineLog& log, std::string& error)
    : settings_(settings), log_(log) {
    scene_ = std::make_unique<SceneRenderer>(cache_, error);
    if (!scene_->ok()) {
        error = "renderer: " + error;
        return;
    }
    post_ = std::make_unique<PostProcess>(error);
    if (!post_->ok()) {
        error = "renderer: " + error;
        return;
    }
    std::string fontError;
    if (!fonts_.load(CH_DEJAVU_DIR, fontError)) {
        // Text is missing then, but the game still runs.
        log_.report(fontError);
    }
    ui_ = std::make_unique<UiRenderer>(cache_, fonts_, error);
    if (!ui_->ok()) {
        error = "renderer: " + error;
        return;
    }
    ok_ = true;
}

GlRenderer::~GlRenderer() = default;

void GlRenderer::setDrawableSize(int width, int height) {
    drawableWidth_ = std::max(width, 1);
    drawableHeight_ = std::max(height, 1);
}

void GlRenderer::play(const ParticleEffect& effect, Vec3 position, Quat rotation) {
    const QualityPreset& q = QualityPreset::of(settings_.qualityLevel());
    scene_->particles().emit(effect, position, rotation, q.particleBudget, q.maxParticles);
}

void GlRenderer::present(EngineScene& scene, const OverlayDraw& overlays) {
    if (!ok_) {
        return;
    }
    ++presented_;
    box_ = Letterbox::fit(drawableWidth_, drawableHeight_);
    const QualityPreset& q = QualityPreset::of(settings_.qualityLevel());
    const bool glow = q.bloomPasses > 0;
    const int w = std::max(1, static_cast<int>(static_cast<float>(box_.width) * q.renderScale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(box_.height) * q.renderScale));
    const bool ready = targets_.prepare(w, h, settings_.msaaSamples(), glow, q.bloomDownscale);
    if (ready && targets_.samples() != settings_.msaaSamples() && !targetsReported_) {
        targetsReported_ = true;
        log_.report("renderer: " + std::to_string(settings_.msaaSamples()) +
                    "x multisampling is not available here; using " +
                    std::to_string(targets_.samples()));
    }

    const Time& time = scene.game().time();
    // Held frames (an overlay covers the game) show the scene as it stood.
    const float gameDelta =
        time.frameCount() != lastGameFrame_ && lastGameFrame_ >= 0 ? time.deltaTime() : 0.0f;
    lastGameFrame_ = time.frameCount();
    const float realSeconds =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - start_).count();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth_, drawableHeight_);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.008f, 0.008f, 0.02f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    if (ready) {
        targets_.bindScene();
        scene_->draw(scene, q,
                     static_cast<float>(box_.width) / static_cast<float>(std::max(box_.height, 1)),
                     time.time(), gameDelta, realSeconds, targets_.glow());
        stats_.scene = scene_->stats();
        targets_.resolve();
        post_->bloom(targets_, q);
        post_->compose(targets_, q, box_);
    }

    const auto uiStart = std::chrono::steady_clock::now();
    painter_.paint(scene, overlays, realSeconds, batch_);
    stats_.uiCpuMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - uiStart)
            .count();
    stats_.uiVertices = static_cast<int>(batch_.vertices().size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ui_->draw(batch_, box_);
    stats_.uiDrawCalls = ui_->lastDrawCalls();
    glViewport(0, 0, drawableWidth_, drawableHeight_);

    if (presented_ % kSweepEvery == 0) {
        cache_.sweep();
    }
}

}  // namespace ch
